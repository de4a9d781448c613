#include "package/archive_stream.h"

#include "base/byte_order.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "package/package_digest.h"
#include "package/setup_package.h"

ArchiveStream g_archive = {};

namespace {
// Bytes left until the user interface is next asked whether the user
// cancelled.
int32_t g_cancelCountdown = 0;
enum : int32_t { kCancelCheckInterval = 4096 };
// A volume whose length cannot be read is opened again this many times (a
// disk may still be spinning up) before it counts as missing.
enum : int { kLengthAttempts = 3 };
enum : uint32_t { kVolumeLengthSize = 4 };

// ".D01" for volume 1: at least two digits, more from volume 100 on.
void VolumeExtension(char* out, int number) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 || n < 2);
    *out++ = '.';
    *out++ = 'D';
    while (n > 0) *out++ = digits[--n];
    *out = 0;
}

// Opens the volume file named by volumePath and reads its length; 0 when it
// is missing or its length cannot be read.
PackageFile OpenVolumeWithLength() {
    for (int attempt = 0; attempt < kLengthAttempts; ++attempt) {
        PackageFile file = OpenVolumeFile(g_runState.volumePath);
        if (!file) return nullptr;
        uint8_t raw[kVolumeLengthSize];
        if (ReadPackageFile(file, raw, kVolumeLengthSize)) {
            g_archive.volumeLength = g_archive.volumeRemaining = ReadU32(raw);
            return file;
        }
        ClosePackageFile(file);
        g_archive.volumeLength = g_archive.volumeRemaining = 0;
    }
    return nullptr;
}

// A package with a digest records one for each volume: the volume is read
// whole and compared before any of its bytes are used. One the table does not
// name cannot belong to the set.
bool VolumeIntact(PackageFile file) {
    const Block& table = g_package.packageDigest;
    if (!table.length) return true;
    const uint32_t number = static_cast<uint32_t>(g_archive.volumeNumber);
    if (number >= DigestFileCount(table.data, table.length)) return false;
    const DigestProgress progress = {nullptr, CancelRequested};
    return CheckFileDigest(file, 0, DigestOfFile(table.data, number), &progress) ==
               kDigestMatches &&
           SeekPackageFile(file, kVolumeLengthSize);
}

bool DiskPromptingOn() { return g_runState.deleteSelf; }

bool OpenFirstVolume() {
    CopyPath(g_runState.volumePath, g_runState.packagePath);
    return OpenArchive();
}

}  // namespace

PackageFile OpenNextVolume() {
    ClosePackageFile(g_archive.volume);
    g_archive.volume = nullptr;
    g_archive.volumeNumber += 1;
    g_archive.volumeBase += g_archive.volumeLength;
    g_archive.volumeLength = g_archive.volumeRemaining = 0;
    if (!g_runState.volumePath) return nullptr;
    char extension[16];
    VolumeExtension(extension, g_archive.volumeNumber);
    ReplaceExtension(g_runState.volumePath, kPathCapacity, extension);
    for (;;) {
        g_archive.volume = OpenVolumeWithLength();
        if (g_archive.volume && !VolumeIntact(g_archive.volume)) {
            CloseArchive();
            g_archive.volumeDamaged = !g_runState.cancelRequested;
            return nullptr;
        }
        if (g_archive.volume || !DiskPromptingOn() ||
            !AskForNextDisk(g_archive.volumeNumber + 1))
            return g_archive.volume;
    }
}

bool OpenArchive() {
    CloseArchive();
    PackageFile file = OpenPackageFile(g_runState.volumePath);
    if (!file) return false;
    if (!SeekPackageFile(file, g_archive.archiveBase + kVolumeLengthSize)) {
        ClosePackageFile(file);
        return false;
    }
    g_archive.volume = file;
    g_archive.volumeDamaged = false;
    g_archive.volumeNumber = 0;
    g_archive.volumeBase = 0;
    g_archive.volumeLength = g_archive.volumeRemaining = g_archive.archiveBytesInFile;
    return true;
}

void CloseArchive() {
    ClosePackageFile(g_archive.volume);
    g_archive.volume = nullptr;
    g_archive.volumeRemaining = 0;
}

Positioning PositionArchive(uint32_t offset) {
    if (!g_archive.volume) return Positioning::kVolumeMissing;
    // The archive is read forward; an offset behind the current volume (the
    // source of a patch, say) is reached by walking again from the start,
    // which cannot go wrong, however the volumes are laid out.
    if (offset < g_archive.volumeBase && !OpenFirstVolume()) return Positioning::kVolumeMissing;
    while (uint64_t{offset} >= uint64_t{g_archive.volumeBase} + g_archive.volumeLength) {
        if (!OpenNextVolume())
            return DiskPromptingOn() ? Positioning::kCancelled : Positioning::kVolumeMissing;
    }
    const uint32_t inVolume = offset - g_archive.volumeBase;
    // Computed wide: near 4 GiB the file position must not wrap round to the
    // start of the file.
    uint64_t position = uint64_t{inVolume} + kVolumeLengthSize;
    if (g_archive.volumeNumber == 0) position += g_archive.archiveBase;
    if (position > 0xFFFFFFFFu ||
        !SeekPackageFile(g_archive.volume, static_cast<uint32_t>(position)))
        return Positioning::kVolumeMissing;
    g_archive.volumeRemaining = g_archive.volumeLength - inVolume;
    return Positioning::kOk;
}

int ReadArchive(PackageFile* source, void* buffer, uint32_t n) {
    int result = 0;
    if (!*source || g_runState.cancelRequested) {
        result = 1;  // closed, or the user asked to stop: nothing more is read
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
            if (!OpenNextVolume()) {
                result = 1;
                break;
            }
        }
    }
    g_cancelCountdown -= static_cast<int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    if (g_cancelCountdown <= 0) {
        g_cancelCountdown = kCancelCheckInterval;
        // What the answer records, the next read and the caller see.
        CancelRequested();
    }
    return result;
}
