#include "uninstaller/list_removal.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "base/run_state.h"
#include "system/registry_roots.h"
#include "uninstaller/logged_paths.h"
#include "uninstaller/registration_removal.h"

namespace {

// The longest registry key path, with room for its terminator.
enum : uint32_t { kKeyCapacity = 512 };

// `text` as a terminated string in `out`; false when it does not fit.
bool Terminated(const LogText& text, char* out, uint32_t capacity) {
    if (text.length >= capacity) return false;
    for (uint32_t i = 0; i < text.length; ++i) out[i] = text.text[i];
    out[text.length] = 0;
    return true;
}

bool RemoveValue(HKEY root, const char* key, const char* value) {
    OwnedKey opened;
    const LONG result = RegOpenKeyExA(root, key, 0, KEY_SET_VALUE, opened.Receive());
    if (result == ERROR_FILE_NOT_FOUND) return true;
    if (result != ERROR_SUCCESS) return false;
    const LONG deleted = RegDeleteValueA(opened.Get(), value);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Windows 9x deletes a key with everything below it, so the key is looked
// into first: only an empty one goes.
bool RemoveKeyWhenEmpty(HKEY root, const char* key) {
    DWORD subKeys = 0, values = 0;
    {
        OwnedKey opened;
        const LONG result = RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, opened.Receive());
        if (result == ERROR_FILE_NOT_FOUND) return true;
        if (result != ERROR_SUCCESS ||
            RegQueryInfoKeyA(opened.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                             &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return false;
    }
    if (subKeys || values) return true;
    const LONG deleted = RegDeleteKeyA(root, key);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// The INI file's path: below the installation folder for ".\...", as it is
// otherwise (a bare name is the Windows folder's, for the profile calls too).
bool IniPath(const LogText& file, const OwnFile& own, char* path) {
    if (file.length >= 2 && file.text[0] == '.' && file.text[1] == '\\') {
        const LogText folder = {file.text, 1};
        RemovalItem item = {};
        item.folder = folder;
        item.name = {file.text + 2, static_cast<uint16_t>(file.length - 2)};
        return LoggedItemPath(path, kPathCapacity, own.folder, item);
    }
    return Terminated(file, path, kPathCapacity);
}

bool IniFileExists(const char* path) {
    if (!lstrcmpA(path, "") || GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) return true;
    char windows[kPathCapacity];
    const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    if (n == 0 || n + 2 + lstrlenA(path) >= sizeof windows) return false;
    lstrcatA(windows, "\\");
    lstrcatA(windows, path);
    return GetFileAttributesA(windows) != INVALID_FILE_ATTRIBUTES;
}

// A missing file has no entry to remove, and the profile calls would make it.
bool RemoveIniEntry(const RemovalItem& item, const OwnFile& own) {
    char path[kPathCapacity], section[kKeyCapacity], key[kKeyCapacity];
    if (!IniPath(item.folder, own, path) || !Terminated(item.name, section, sizeof section) ||
        !Terminated(item.extra, key, sizeof key))
        return false;
    if (!IniFileExists(path)) return true;
    const bool removed = WritePrivateProfileStringA(section, key, nullptr, path) != 0;
    // A section the installation left with no other key goes with its last one.
    char keys[4];
    if (removed && GetPrivateProfileStringA(section, nullptr, "", keys, sizeof keys, path) == 0)
        WritePrivateProfileStringA(section, nullptr, nullptr, path);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);  // flush the cache
    return removed;
}

}  // namespace

bool RemoveListedItem(const RemovalItem& item, const OwnFile& own) {
    if (item.kind == kRemoveIniEntry) return RemoveIniEntry(item, own);
    char key[kKeyCapacity], value[kKeyCapacity];
    if (!Terminated(item.folder, key, sizeof key)) return false;
    const HKEY root = RegistryRoot(item.detail);
    if (item.kind == kRemoveEmptyKey) return RemoveKeyWhenEmpty(root, key);
    return Terminated(item.name, value, sizeof value) && RemoveValue(root, key, value);
}

bool IsUnderProductsNames(const RemovalItem& item, const char* ownPath) {
    const LogText& path = item.folder;
    if (item.kind == kRemoveIniEntry) {
        if (path.length >= 2 && path.text[0] == '.' && path.text[1] == '\\') return true;
        uint32_t start = path.length;
        while (start > 0 && path.text[start - 1] != '\\' && path.text[start - 1] != ':') --start;
        const uint32_t n = path.length - start;
        return n > 4 &&
               CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, path.text + path.length - 4,
                              4, ".ini", 4) == CSTR_EQUAL &&
               IsRegisteredName(ownPath, path.text + start, n - 4);
    }
    uint32_t start = 0;
    for (uint32_t i = 0; i <= path.length; ++i) {
        if (i < path.length && path.text[i] != '\\') continue;
        if (IsRegisteredName(ownPath, path.text + start, i - start)) return true;
        start = i + 1;
    }
    return false;
}
