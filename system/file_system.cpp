#include <windows.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "system/file_system.h"

int IsFileInUse(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    // A folder is no file in use: whoever wants to replace it finds out that
    // it cannot, rather than scheduling a replacement that can never happen.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly && !SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return 1;
    int inUse;
    {
        OwnedHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        inUse = file.IsValid() ? 0 : 1;
    }  // closed before the attribute goes back
    if (readOnly) SetFileAttributesA(path, attributes);
    return inUse;
}

bool MakeFullPath(char* path) {
    char full[kPathCapacity];
    const DWORD length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return false;
    lstrcpyA(path, full);
    return true;
}

bool CanOpenForReading(const char* path) {
    OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

bool IsExistingFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint32_t CutToExistingPart(char* path) {
    for (;;) {
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
        // The root, with or without its backslash, ends the search.
        if (static_cast<size_t>(lstrlenA(path)) <= RootLength(path) + 1 || !CutAtLastBackslash(path))
            return INVALID_FILE_ATTRIBUTES;
        // A drive's root keeps its backslash: "C:" alone means a current folder.
        if (path[0] && path[1] == ':' && !path[2]) lstrcatA(path, "\\");
    }
}

namespace {

void NoteMadeFolder(const char* folder) {
    MadeFolders& made = g_madeFolders;
    const uint32_t n = static_cast<uint32_t>(strlen(folder)) + 1;
    if (made.lost) return;
    if (made.capacity - made.length < n) {
        const uint32_t capacity = made.capacity * 2 + n + 256;
        char* text = static_cast<char*>(AllocateBlock(capacity));
        if (!text) {
            made.lost = true;
            return;
        }
        memcpy(text, made.text, made.length);
        FreeBlock(made.text);
        made.text = text;
        made.capacity = capacity;
    }
    memcpy(made.text + made.length, folder, n);
    made.length += n;
}

bool MakeFolder(const char* folder) {
    if (!CreateDirectoryA(folder, nullptr)) return false;
    NoteMadeFolder(folder);
    return true;
}

// Made, or there already (perhaps made by someone else a moment ago).
bool EnsureFolder(const char* folder) {
    return IsExistingFolder(folder) || MakeFolder(folder) || IsExistingFolder(folder);
}

}  // namespace

MadeFolders g_madeFolders;

void ForgetMadeFolders() {
    FreeBlock(g_madeFolders.text);
    g_madeFolders = MadeFolders();
}

bool CreateFolderPath(const char* path) {
    char folder[kPathCapacity];
    strncpy(folder, path, sizeof folder - 1);
    folder[sizeof folder - 1] = 0;
    char* last = strrchr(folder, '\\');
    if (!last) return true;
    *last = 0;
    // Most files go into folders that exist already, and a new folder usually
    // lies in one that exists (the next folder of a product): one look at the
    // deepest folder, or one creation, saves walking down from the root. A look
    // at the attributes only asks the file system, where entering the folder
    // would open it (and close the folder entered before) for every new folder
    // of the installation.
    if (last > folder && last[-1] != ':') {
        if (IsExistingFolder(folder) || MakeFolder(folder)) return true;
    }
    // Skip the root: "C:\" or "\\server\share\".
    char* p = folder;
    if (folder[0] && folder[1] == ':') {
        p = folder + 2;
        if (*p == '\\') ++p;
    } else if (folder[0] == '\\' && folder[1] == '\\') {
        p = strchr(folder + 2, '\\');
        if (!p) return true;
        p = strchr(p + 1, '\\');
        if (!p) return IsExistingFolder(folder);
        ++p;
    }
    for (;;) {
        char* end = strchr(p, '\\');
        if (end) *end = 0;
        if (*p && !EnsureFolder(folder)) return false;
        if (!end) return true;
        *end = '\\';
        p = end + 1;
    }
}

void AddReadOnlyAttribute(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_READONLY);
}
