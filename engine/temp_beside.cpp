#include "engine/temp_beside.h"

#include <string.h>

#include "base/run_state.h"
#include "engine/deferred_files.h"
#include "system/file_system.h"

namespace {

const char kTempExtension[] = ".$$A";
const size_t kExtensionLength = sizeof kTempExtension - 1;

// The first name of the pattern for `path`; false when it does not fit, since
// the extension cut short would make the "temp" name the file itself, or a
// stranger's file.
bool FirstName(const char* path, char* name, size_t* length) {
    lstrcpynA(name, path, kPathCapacity);
    ReplaceExtension(name, kPathCapacity, kTempExtension);
    const size_t n = strlen(name);
    if (n < kExtensionLength ||
        memcmp(name + n - kExtensionLength, kTempExtension, kExtensionLength) != 0) {
        name[0] = 0;
        return false;
    }
    *length = n;
    return true;
}

bool IsNameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

}  // namespace

HANDLE CreateTempBeside(const char* destination, char* temp) {
    size_t n;
    if (!FirstName(destination, temp, &n)) return INVALID_HANDLE_VALUE;
    bool leftoverRemoved = false;
    // With the right to delete it, the NT family can rename the file through
    // this handle once it is written.
    const DWORD access = g_runState.isNt ? GENERIC_WRITE | DELETE : GENERIC_WRITE;
    // The name is taken by creating the file (never by looking first), so no
    // other file can slip in between.
    for (;;) {
        HANDLE h =
            CreateFileA(temp, access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (!IsNameTaken(GetLastError())) break;
        // Without this, every killed run would leave its temp file for good,
        // and after 26 of them the file could not be installed any more.
        if (!leftoverRemoved && !IsDeferredTempPath(temp) && DeleteFileA(temp)) {
            leftoverRemoved = true;
            continue;
        }
        if (temp[n - 1] == 'Z') break;
        ++temp[n - 1];
        leftoverRemoved = false;
    }
    temp[0] = 0;
    return INVALID_HANDLE_VALUE;
}

bool MoveAside(const char* path, char* aside) {
    size_t n;
    if (!FirstName(path, aside, &n)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    for (;;) {
        if (MoveFileA(path, aside)) return true;
        if (!IsNameTaken(GetLastError()) || aside[n - 1] == 'Z') return false;
        ++aside[n - 1];
    }
}
