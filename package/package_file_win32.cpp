#include <windows.h>

#include "package/package_file.h"

PackageFile OpenPackageFile(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void ClosePackageFile(PackageFile file) {
    if (file) CloseHandle(file);
}

uint32_t ReadPackageFileUpTo(PackageFile file, void* buffer, uint32_t length) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, length, &got, nullptr)) return 0;
    return got;
}

bool ReadPackageFile(PackageFile file, void* buffer, uint32_t length) {
    DWORD got = 0;
    return ReadFile(file, buffer, length, &got, nullptr) && got == length;
}

bool SeekPackageFile(PackageFile file, uint32_t offset) {
    return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) ==
           offset;
}

uint32_t PackageFilePosition(PackageFile file) {
    return SetFilePointer(file, 0, nullptr, FILE_CURRENT);
}

uint32_t PackageFileSize(PackageFile file) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    return high ? 0xFFFFFFFFu : low;
}
