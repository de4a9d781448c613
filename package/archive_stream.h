// The reader of every compressed read: chunk bodies while the package loads, and
// file members from the archive stream (which may continue in further volumes).
// Every call also counts the bytes read and keeps the window responsive.
#pragma once
#include <stdint.h>

#include "package/package_file.h"

struct ArchiveStream {
    PackageFile volume;           // the current archive volume, 0 while none is open
    uint32_t volumeRemaining;     // archive bytes left in the current volume
    uint32_t volumeBase;          // archive bytes that lie in earlier volumes
    uint32_t archiveBase;         // file offset of the end record's length field
    uint32_t archiveBytesInFile;  // archive bytes that follow it in the package file
};

extern ArchiveStream g_archive;

// Reads exactly n bytes. Returns 0 on success, 1 on a failed or short read, or
// when the next volume cannot be opened (the new volume replaces *source).
// `source` is &g_archive.volume for the archive itself (it is recognised by
// that address, so a closed archive fails at once), or any other open file.
int ReadArchive(PackageFile* source, void* buffer, uint32_t n);

// Opens the volume that continues the archive after the current one. The
// package has a single volume until multi-volume support arrives.
bool OpenNextVolume(PackageFile* source);

// Opens g_runState.volumePath as the current volume, positioned at the first
// archive byte. False when the file cannot be opened or positioned.
bool OpenArchive();
// Closes the current volume; reads from it fail from then on.
void CloseArchive();
// Points the current volume at archive offset `offset`. False when the offset
// lies outside the archive, or the archive is closed (the engine reports that
// as the volume being unreadable).
bool PositionArchive(uint32_t offset);
