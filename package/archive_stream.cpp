#include "package/archive_stream.h"

#include "base/run_state.h"
#include "base/shell_calls.h"

ArchiveStream g_archive = {};

namespace {
// Bytes left until the next look at the message queue.
int32_t g_pumpCountdown = 0;
enum : int32_t { kPumpInterval = 4096 };
}  // namespace

bool OpenNextVolume(PackageFile*) { return false; }

bool OpenArchive() {
    CloseArchive();
    PackageFile file = OpenPackageFile(g_runState.volumePath);
    if (!file) return false;
    if (!SeekPackageFile(file, g_archive.archiveBase + 4)) {
        ClosePackageFile(file);
        return false;
    }
    g_archive.volume = file;
    g_archive.volumeBase = 0;
    g_archive.volumeRemaining = g_archive.archiveBytesInFile;
    return true;
}

void CloseArchive() {
    ClosePackageFile(g_archive.volume);
    g_archive.volume = nullptr;
    g_archive.volumeRemaining = 0;
}

bool PositionArchive(uint32_t offset) {
    // One volume: the offset must lie inside the archive bytes of the package
    // file. An offset at its end is allowed (an entry with no data at all).
    const uint32_t inVolume = offset - g_archive.volumeBase;
    // The file position is computed wide: near 4 GiB it must not wrap round
    // to the start of the file.
    const uint64_t position = uint64_t{g_archive.archiveBase} + 4 + inVolume;
    if (!g_archive.volume || offset < g_archive.volumeBase ||
        inVolume > g_archive.archiveBytesInFile || position > 0xFFFFFFFFu ||
        !SeekPackageFile(g_archive.volume, static_cast<uint32_t>(position)))
        return false;
    g_archive.volumeRemaining = g_archive.archiveBytesInFile - inVolume;
    return true;
}

int ReadArchive(PackageFile* source, void* buffer, uint32_t n) {
    int result = 0;
    if (!*source) {
        result = 1;  // closed: a cancel closed the archive during this member
    } else if (source != &g_archive.volume) {
        if (!ReadPackageFile(*source, buffer, n)) result = 1;
    } else {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        uint32_t wanted = n;
        while (wanted > 0) {
            if (g_archive.volumeRemaining >= wanted) {
                if (!ReadPackageFile(*source, out, wanted)) {
                    result = 1;
                    break;
                }
                g_archive.volumeRemaining -= wanted;
                break;
            }
            uint32_t part = g_archive.volumeRemaining;
            if (part && !ReadPackageFile(*source, out, part)) {
                result = 1;
                break;
            }
            out += part;
            wanted -= part;
            g_archive.volumeRemaining = 0;
            if (!OpenNextVolume(source)) {
                result = 1;
                break;
            }
        }
    }
    g_pumpCountdown -= static_cast<int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    if (g_pumpCountdown <= 0) {
        g_pumpCountdown = kPumpInterval;
        PumpPendingMessages();
    }
    return result;
}
