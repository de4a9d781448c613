/*
 * Joins the system directory, one backslash and the library name into a full path and loads that;
 * a failed lookup or a path too long gives nullptr.
 */
#include <windows.h>

#include <string.h>

#include "base/run_state.h"
#include "system/system_library.h"

HINSTANCE__* LoadSystemLibrary(const char* fileName) {
    char path[kPathCapacity];
    UINT length = GetSystemDirectoryA(path, sizeof path);
    size_t nameLength = strlen(fileName);
    if (length == 0 || length + 1 + nameLength >= sizeof path) return nullptr;
    if (path[length - 1] != '\\') path[length++] = '\\';
    memcpy(path + length, fileName, nameLength + 1);
    return LoadLibraryA(path);
}
