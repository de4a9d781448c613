// The reader of every compressed read: chunk bodies while the package loads, and
// file members from the archive stream, which may continue in volume files
// beside the package (setup.D01, setup.D02, ...). Every call also counts the
// bytes read and now and then gives the user a chance to cancel; once a cancel
// is requested every read fails, and the reader's caller, which sees the
// request, ends with a cancelled result. The archive stays open for the step
// that owns it to close.
#pragma once
#include <stdint.h>

#include "package/package_file.h"

// Volume k holds the archive bytes from volumeBase to volumeBase + volumeLength
// - 1. In the package file they follow the u32 at archiveBase; in a volume file
// they follow the u32 at its start. The name of the current volume is
// g_runState.volumePath.
struct ArchiveStream {
    PackageFile volume;           // the current archive volume, 0 while none is open
    uint32_t volumeRemaining;     // archive bytes left in the current volume
    uint32_t volumeBase;          // archive bytes that lie in earlier volumes
    uint32_t archiveBase;         // file offset of the end record's length field
    uint32_t archiveBytesInFile;  // archive bytes that follow it in the package file
    uint32_t volumeLength;        // archive bytes in the current volume
    int volumeNumber;             // 0 for the package file itself
    // The last volume opened differs from the digest the package records for
    // it (or is cut short): it was closed unused, its name in volumePath.
    bool volumeDamaged;
};

extern ArchiveStream g_archive;

enum class Positioning { kOk = 0, kCancelled = 15, kVolumeMissing = 18 };

// Reads exactly n bytes. Returns 0 on success, 1 on a failed or short read,
// when the next volume cannot be opened (the new volume replaces *source), or
// once a cancel has been requested. `source` is &g_archive.volume for the
// archive itself (it is recognised by that address, so a closed archive fails
// at once), or any other open file.
int ReadArchive(PackageFile* source, void* buffer, uint32_t n);

// Closes the current volume and opens the one after it, positioned after its
// length. When the file is not there and g_runState.deleteSelf says the
// program runs from removable media, asks for the disk (AskForNextDisk) until
// it is there or the user gives up. Returns the new volume (also in
// g_archive.volume) or 0. A volume the package's digest covers is read whole
// and compared first; one that differs is closed again (volumeDamaged).
PackageFile OpenNextVolume();

// Opens the package file (g_runState.volumePath, which the caller has set to
// the package path) as volume 0, positioned at the first archive byte. False
// when the file cannot be opened or positioned.
bool OpenArchive();
// Closes the current volume; reads from it fail from then on.
void CloseArchive();
// Points the archive at offset `offset`, opening later volumes as needed. An
// offset in an earlier volume than the current one starts again from the
// package file. kVolumeMissing when a needed volume cannot be opened (its
// name is left in g_runState.volumePath), or the archive is closed;
// kCancelled when the user gave up at the disk prompt (or no one could be
// asked).
Positioning PositionArchive(uint32_t offset);
