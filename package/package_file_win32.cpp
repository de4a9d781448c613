#include <windows.h>

#include "package/package_file.h"

PackageFile OpenPackageFile(const char* path) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

PackageFile OpenVolumeFile(const char* path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return OpenPackageFile(path);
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

// Package offsets are unsigned 32-bit and reach 4 GiB: passed as a single
// signed LONG, everything from 2 GiB on would be a move backwards. The high
// half is given (as 0) so the whole unsigned value counts; every system of the
// family has this form of the call.
bool SeekPackageFile(PackageFile file, uint32_t offset) {
    LONG high = 0;
    SetLastError(NO_ERROR);
    DWORD low = SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    return low == offset && high == 0;
}

uint32_t PackageFilePosition(PackageFile file) {
    LONG high = 0;
    DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
    return high ? 0xFFFFFFFFu : low;
}

uint32_t PackageFileSize(PackageFile file) {
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    return high ? 0xFFFFFFFFu : low;
}
