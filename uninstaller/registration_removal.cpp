#include "uninstaller/registration_removal.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "base/run_state.h"
#include "system/uninstall_key.h"

namespace {

// The longest name a registry key may have, and room for a quoted path.
enum : DWORD { kKeyNameCapacity = 256, kCommandCapacity = kPathCapacity + 3 };

// A REG_SZ value, terminated even when it was stored without a terminator;
// false when it is missing, of another type or too long.
bool ReadText(HKEY key, const char* valueName, char* text, DWORD capacity) {
    DWORD type = 0, size = capacity - 1;
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text[size] = 0;
    return true;
}

// True when `command` is `ownPath`, alone or in double quotes.
bool NamesPath(const char* command, const char* ownPath) {
    if (lstrcmpiA(command, ownPath) == 0) return true;
    const int n = lstrlenA(command);
    if (n < 2 || command[0] != '"' || command[n - 1] != '"') return false;
    char inner[kCommandCapacity];
    lstrcpynA(inner, command + 1, n - 1);
    return lstrcmpiA(inner, ownPath) == 0;
}

bool OpenEntry(HKEY list, const char* name, OwnedKey* entry) {
    return RegOpenKeyExA(list, name, 0, KEY_QUERY_VALUE, entry->Receive()) == ERROR_SUCCESS;
}

bool EntryNamesPath(HKEY list, const char* name, const char* ownPath) {
    OwnedKey entry;
    char command[kCommandCapacity];
    return OpenEntry(list, name, &entry) &&
           ReadText(entry.Get(), "UninstallString", command, sizeof command) &&
           NamesPath(command, ownPath);
}

// The machine's list, and the user's, where a product installed for one
// user only is registered.
const HKEY kListRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

LONG OpenList(HKEY root, OwnedKey* list, REGSAM access) {
    char path[sizeof kUninstallKey];
    lstrcpyA(path, kUninstallKey);
    path[sizeof kUninstallKey - 2] = 0;  // without its trailing backslash
    return RegOpenKeyExA(root, path, 0, access, list->Receive());
}

bool FindRegisteredNameBelow(HKEY root, const char* ownPath, char* name, uint32_t capacity) {
    name[0] = 0;
    OwnedKey list;
    if (OpenList(root, &list, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return false;
    char keyName[kKeyNameCapacity];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof keyName;
        const LONG result =
            RegEnumKeyExA(list.Get(), i, keyName, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return false;
        if (result != ERROR_SUCCESS || !EntryNamesPath(list.Get(), keyName, ownPath)) continue;
        OwnedKey entry;
        if (OpenEntry(list.Get(), keyName, &entry) &&
            ReadText(entry.Get(), "DisplayName", name, capacity))
            return true;
        name[0] = 0;
    }
}

uint32_t RemoveRegistrationBelow(HKEY root, const char* ownPath) {
    OwnedKey list;
    const LONG opened = OpenList(root, &list, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    // No list at all holds no entry; a list that cannot be read may hold one.
    if (opened == ERROR_FILE_NOT_FOUND) return 0;
    DWORD count = 0;
    if (opened != ERROR_SUCCESS ||
        RegQueryInfoKeyA(list.Get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 1;
    uint32_t left = 0;
    // From the last entry down, so that removing one does not move those
    // still to be looked at.
    for (DWORD i = count; i-- > 0;) {
        char keyName[kKeyNameCapacity];
        DWORD length = sizeof keyName;
        if (RegEnumKeyExA(list.Get(), i, keyName, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS ||
            !EntryNamesPath(list.Get(), keyName, ownPath))
            continue;
        if (RegDeleteKeyA(list.Get(), keyName) != ERROR_SUCCESS) ++left;
    }
    return left;
}

}  // namespace

bool FindRegisteredName(const char* ownPath, char* name, uint32_t capacity) {
    for (HKEY root : kListRoots)
        if (FindRegisteredNameBelow(root, ownPath, name, capacity)) return true;
    return false;
}

bool IsRegisteredName(const char* ownPath, const char* name, uint32_t length) {
    char wanted[kKeyNameCapacity];
    if (length == 0 || length >= sizeof wanted) return false;
    lstrcpynA(wanted, name, static_cast<int>(length) + 1);
    for (HKEY root : kListRoots) {
        OwnedKey list;
        if (OpenList(root, &list, KEY_QUERY_VALUE) == ERROR_SUCCESS &&
            EntryNamesPath(list.Get(), wanted, ownPath))
            return true;
    }
    return false;
}

uint32_t RemoveRegistration(const char* ownPath) {
    uint32_t left = 0;
    for (HKEY root : kListRoots) left += RemoveRegistrationBelow(root, ownPath);
    return left;
}
