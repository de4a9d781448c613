#include <stdio.h>

#include "package/package_file.h"

static FILE* AsFile(PackageFile file) { return static_cast<FILE*>(file); }

PackageFile OpenPackageFile(const char* path) { return fopen(path, "rb"); }

void ClosePackageFile(PackageFile file) {
    if (file) fclose(AsFile(file));
}

uint32_t ReadPackageFileUpTo(PackageFile file, void* buffer, uint32_t length) {
    return static_cast<uint32_t>(fread(buffer, 1, length, AsFile(file)));
}

bool ReadPackageFile(PackageFile file, void* buffer, uint32_t length) {
    return ReadPackageFileUpTo(file, buffer, length) == length;
}

bool SeekPackageFile(PackageFile file, uint32_t offset) {
    return fseek(AsFile(file), static_cast<long>(offset), SEEK_SET) == 0;
}

uint32_t PackageFilePosition(PackageFile file) {
    return static_cast<uint32_t>(ftell(AsFile(file)));
}

uint32_t PackageFileSize(PackageFile file) {
    long here = ftell(AsFile(file));
    fseek(AsFile(file), 0, SEEK_END);
    long size = ftell(AsFile(file));
    fseek(AsFile(file), here, SEEK_SET);
    return size > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}
