/*
 * Reads bytes for the package reader, tracking archive reads against the bytes left in the current
 * volume. Any read of the open archive volume that runs past those bytes takes what remains and
 * then fails. Every call, whatever the file, also lowers a byte countdown and pumps the message
 * queue once it runs out. Returns 0 on success and 1 on failure.
 */
#include "engine/archive_reader.h"

#include "wizard/message_pump.h"

ArchiveStream g_archive = {};

namespace {
// Bytes left until the next look at the message queue.
int32_t g_pumpCountdown = 0;
enum : int32_t { kPumpInterval = 4096 };
}  // namespace

bool OpenNextVolume(PackageFile*) { return false; }

int ReadArchive(PackageFile* source, void* buffer, uint32_t n) {
    int result = 0;
    // Other files, or no open volume, are read directly, without volume accounting.
    if (*source != g_archive.volume || !g_archive.volume) {
        if (!ReadPackageFile(*source, buffer, n)) result = 1;
    } else {
        uint8_t* out = static_cast<uint8_t*>(buffer);
        uint32_t wanted = n;
        while (wanted > 0) {
            if (g_archive.volumeRemaining >= wanted) {
                if (!ReadPackageFile(*source, out, wanted)) { result = 1; break; }
                g_archive.volumeRemaining -= wanted;
                break;
            }
            uint32_t part = g_archive.volumeRemaining;
            if (part && !ReadPackageFile(*source, out, part)) { result = 1; break; }
            out += part;
            wanted -= part;
            g_archive.volumeRemaining = 0;
            // OpenNextVolume always returns false, so this ends the read with result 1.
            if (!OpenNextVolume(source)) { result = 1; break; }
        }
    }
    // The requested length counts even when the read failed. Example: after a pump resets the
    // countdown to 4096, reads of 1000 bytes leave 3096, 2096, 1096, 96, then -904, so every fifth
    // such read pumps.
    g_pumpCountdown -= static_cast<int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n);
    if (g_pumpCountdown <= 0) {
        g_pumpCountdown = kPumpInterval;
        PumpMessages(false);
    }
    return result;
}
