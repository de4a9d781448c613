/*
 * Keeps one download folder per run in a static buffer, where an empty first byte means none is
 * held. CreateDownloadFolder claims the first free numbered name under the temp path and caches
 * it, DownloadFolder reports it, and RemoveDownloadFolder deletes its .bin files and the folder,
 * then clears the buffer so a later create makes a fresh one.
 */
#include "integration/download_folder.h"

#include <windows.h>

namespace {

char g_folder[MAX_PATH];

enum : int { kLastFolderNumber = 998 };

}  // namespace

const char* CreateDownloadFolder() {
    if (g_folder[0]) return g_folder;
    char temp[MAX_PATH];
    // The 16 bytes held back leave room for a separator, "velltmp", up to three digits and the
    // terminator.
    const DWORD length = GetTempPathA(MAX_PATH - 16, temp);
    if (!length || length >= MAX_PATH - 16) return nullptr;
    const char* separator = temp[length - 1] == '\\' ? "" : "\\";
    for (int i = 1; i <= kLastFolderNumber; ++i) {
        char name[MAX_PATH];
        wsprintfA(name, "%s%svelltmp%d", temp, separator, i);
        // Creating the folder is what claims the name: one that exists, even
        // left by another run, belongs to someone else.
        if (CreateDirectoryA(name, nullptr)) {
            lstrcpynA(g_folder, name, MAX_PATH);
            return g_folder;
        }
        // Any failure other than an existing name ends the search instead of trying the next
        // number.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
    }
    return nullptr;
}

const char* DownloadFolder() { return g_folder[0] ? g_folder : nullptr; }

void RemoveDownloadFolder() {
    if (!g_folder[0]) return;
    char pattern[MAX_PATH + 8];
    wsprintfA(pattern, "%s\\*.bin", g_folder);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            char part[MAX_PATH + 8];
            wsprintfA(part, "%s\\%s", g_folder, found.cFileName);
            SetFileAttributesA(part, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(part);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(g_folder);  // stays when anything else is left in it
    g_folder[0] = 0;
}
