/*
 * Asks the shell for a special folder's item list, turns it into a path, then frees the list with
 * the shell's allocator.
 */
#include "system/shell_folder.h"

#include <windows.h>

#include <shlobj.h>

bool ShellFolderPath(int csidl, char* buffer) {
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return false;
    bool found = SHGetPathFromIDListA(list, buffer) && buffer[0] != 0;
    IMalloc* shellAllocator = nullptr;
    if (SUCCEEDED(SHGetMalloc(&shellAllocator)) && shellAllocator) {
        shellAllocator->Free(list);
        shellAllocator->Release();
    }
    return found;
}
