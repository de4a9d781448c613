/*
 * Edits path text in fixed 260-byte buffers: the copy and append helpers either cut to fit or
 * refuse, and FolderWithBackslash and JoinPath build on them.
 */
#include "base/paths.h"

#include <string.h>

#include "base/run_state.h"

void CopyPath(char* to, const char* from) {
    size_t n = strlen(from);
    if (n > kPathCapacity - 1) n = kPathCapacity - 1;
    // memmove, since `from` may lie inside `to` when both are parts of one path.
    memmove(to, from, n);
    to[n] = 0;
}

void AppendPath(char* to, const char* tail) {
    size_t used = strlen(to);
    // A full buffer takes nothing more; this also keeps the subtraction below from wrapping.
    if (used >= kPathCapacity - 1) return;
    size_t n = strlen(tail);
    if (n > kPathCapacity - 1 - used) n = kPathCapacity - 1 - used;
    memcpy(to + used, tail, n);
    to[used + n] = 0;
}

bool AppendWhole(char* to, const char* tail) {
    const size_t used = strlen(to), n = strlen(tail);
    // A total equal to the capacity is refused too, because the terminator needs a byte: 250 + 10
    // = 260 fails.
    if (used + n >= kPathCapacity) return false;
    memcpy(to + used, tail, n + 1);
    return true;
}

bool JoinPath(char* out, const char* folder, const char* name) {
    // When the backslash does not fit, the name is not appended and the result is false.
    return FolderWithBackslash(out, folder) && AppendWhole(out, name);
}

size_t RootLength(const char* path) {
    // Any second character ':' counts as a drive root, two characters long.
    if (path[0] && path[1] == ':') return 2;
    if (path[0] != '\\' || path[1] != '\\') return 0;
    const char* server = strchr(path + 2, '\\');
    if (!server) return 0;
    const char* share = strchr(server + 1, '\\');
    // For "\\srv\share\dir" the root ends before the backslash after the share, at 11; with no
    // such backslash the whole path is root.
    return share ? static_cast<size_t>(share - path) : strlen(path);
}

bool CutAtLastBackslash(char* path) {
    char* last = strrchr(path, '\\');
    if (!last) return false;
    *last = 0;
    return true;
}

void ReplaceExtension(char* path, unsigned capacity, const char* extension) {
    char* dot = strrchr(path, '.');
    // A dot that comes before the last backslash belongs to a folder name, so it stays.
    if (dot && !strchr(dot, '\\')) *dot = 0;
    size_t used = strlen(path);
    if (used + 1 < capacity) strncat(path, extension, capacity - 1 - used);
}

bool EnsureTrailingBackslash(char* path, uint32_t capacity) {
    size_t n = strlen(path);
    if (n == 0 || path[n - 1] == '\\') return true;
    if (n + 2 > capacity) return false;
    path[n] = '\\';
    path[n + 1] = 0;
    return true;
}

void StripTrailingBackslash(char* path) {
    size_t n = strlen(path);
    if (n > 3 && path[n - 1] == '\\') path[n - 1] = 0;
}

void TrimFolder(char* folder) {
    size_t n = strlen(folder);
    while (n > 3 && folder[n - 1] == '\\') folder[--n] = 0;
}

bool FolderWithBackslash(char* out, const char* folder) {
    CopyPath(out, folder);
    return EnsureTrailingBackslash(out, kPathCapacity);
}
