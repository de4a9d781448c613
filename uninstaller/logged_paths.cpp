/*
 * Turns the folder, name and detail fields of uninstall log records into full paths and the text
 * shown for each removal. Every builder starts `out` empty and grows it with Append, a bounded
 * concatenation onto the terminated string. Folders beginning with '.' are expanded against the
 * uninstaller's own folder. Whenever a piece does not fit, the public builders clear `out` so that
 * no partial path is left behind.
 */
#include "uninstaller/logged_paths.h"

#include <string.h>

#include "package/registry_root_name.h"

namespace {

// Appends `length` bytes of `text` to the terminated `out`; false when the
// result and its terminator would not fit.
bool Append(char* out, uint32_t capacity, const char* text, uint32_t length) {
    const size_t used = strlen(out);
    // Keeps room for the terminator and expects `out` to be terminated inside `capacity`: with
    // capacity 10 and 6 bytes used, 3 more bytes fit (terminator at index 9) but 4 do not.
    if (length >= capacity - used) return false;
    memcpy(out + used, text, length);
    out[used + length] = 0;
    return true;
}

}  // namespace

bool LoggedFolderPath(char* out, uint32_t capacity, const char* ownFolder, const LogText& logged) {
    out[0] = 0;
    bool fits;
    // Skipping only the dot keeps the backslash: with ownFolder "C:\App", "." gives "C:\App" and
    // ".\sub" gives "C:\App\sub".
    if (IsBelowOwnFolder(logged))
        fits = Append(out, capacity, ownFolder, static_cast<uint32_t>(strlen(ownFolder))) &&
               Append(out, capacity, logged.text + 1, logged.length - 1u);
    else
        fits = Append(out, capacity, logged.text, logged.length);
    if (!fits) out[0] = 0;
    return fits;
}

bool LoggedItemPath(char* out, uint32_t capacity, const char* ownFolder, const RemovalItem& item) {
    const bool fits = LoggedFolderPath(out, capacity, ownFolder, item.folder) &&
                      Append(out, capacity, "\\", 1) &&
                      Append(out, capacity, item.name.text, item.name.length);
    if (!fits) out[0] = 0;
    return fits;
}

bool DescribeRemovalItem(char* out, uint32_t capacity, const char* ownFolder,
                         const RemovalItem& item) {
    if (item.kind == kRemoveFile || item.kind == kRemoveShortcut)
        return LoggedItemPath(out, capacity, item.kind == kRemoveFile ? ownFolder : "", item);
    bool fits;
    if (item.kind == kRemoveIniEntry) {
        fits = LoggedFolderPath(out, capacity, ownFolder, item.folder) &&
               Append(out, capacity, " [", 2) &&
               Append(out, capacity, item.name.text, item.name.length) &&
               Append(out, capacity, "] ", 2) &&
               Append(out, capacity, item.extra.text, item.extra.length);
    } else {
        const char* root = RegistryRootName(item.detail);
        out[0] = 0;
        fits = Append(out, capacity, root, static_cast<uint32_t>(strlen(root))) &&
               Append(out, capacity, "\\", 1) &&
               Append(out, capacity, item.folder.text, item.folder.length) &&
               (item.kind != kRemoveRegistryValue ||
                (Append(out, capacity, "\\", 1) &&
                 Append(out, capacity, item.name.text, item.name.length)));
    }
    if (!fits) out[0] = 0;
    return fits;
}

bool IsBelowOwnFolder(const LogText& logged) { return logged.length >= 1 && logged.text[0] == '.'; }

bool CutToParent(char* path) {
    char* last = strrchr(path, '\\');
    if (!last) return false;
    *last = 0;
    return true;
}

bool IsSameOrAbove(const char* folder, const char* base) {
    size_t i = 0;
    for (; folder[i]; ++i) {
        char a = folder[i], b = base[i];
        // Folds ASCII letters only, by setting the lowercase bit.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a | 0x20);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b | 0x20);
        if (a != b) return false;
    }
    // The match must end at a part boundary, so "C:\Prog" is not above "C:\Programs". A `folder`
    // longer than `base` fails earlier, at base's terminator.
    return base[i] == 0 || base[i] == '\\';
}
