/*
 * Implements the package-file calls over stdio, with PackageFile holding a FILE*. Reads go through
 * fread, and seeks and positions go through fseeko and ftello. OpenVolumeFile simply opens the
 * path.
 */
#include <stdio.h>
#include <sys/types.h>

#include "package/package_file.h"

static FILE* AsFile(PackageFile file) { return static_cast<FILE*>(file); }

PackageFile OpenPackageFile(const char* path) { return fopen(path, "rb"); }

PackageFile OpenVolumeFile(const char* path) { return OpenPackageFile(path); }

void ClosePackageFile(PackageFile file) {
    if (file) fclose(AsFile(file));
}

uint32_t ReadPackageFileUpTo(PackageFile file, void* buffer, uint32_t length) {
    return static_cast<uint32_t>(fread(buffer, 1, length, AsFile(file)));
}

bool ReadPackageFile(PackageFile file, void* buffer, uint32_t length) {
    // A short count covers both end of file and a read error, which this call does not tell apart.
    return ReadPackageFileUpTo(file, buffer, length) == length;
}

// 64-bit file offsets, so that offsets from 2 GiB to 4 GiB work wherever long
// is 32 bits wide too.
bool SeekPackageFile(PackageFile file, uint32_t offset) {
    return fseeko(AsFile(file), static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint32_t PackageFilePosition(PackageFile file) {
    off_t at = ftello(AsFile(file));
    // A failed ftello gives -1, and a position past 32 bits cannot be returned: both become
    // 0xFFFFFFFF.
    return at < 0 || at > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
}

uint32_t PackageFileSize(PackageFile file) {
    // Measures by seeking to the end and back to the saved position, so the size can be asked in
    // the middle of reading without losing the place.
    off_t here = ftello(AsFile(file));
    fseeko(AsFile(file), 0, SEEK_END);
    off_t size = ftello(AsFile(file));
    fseeko(AsFile(file), here, SEEK_SET);
    return size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}
