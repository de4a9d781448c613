/*
 * Deletes a key tree by recursion: each call empties a key of its sub-keys, then deletes the key
 * itself through its parent.
 */
#include "integration/registry_tree.h"

#include "base/owned_handles.h"

namespace {
// Longest sub-key name asked for, without its terminator.
const DWORD kSubKeyNameLength = 1024;
}  // namespace

LONG DeleteKeyTree(HKEY root, const char* path) {
    if (!path || !path[0]) return ERROR_BADKEY;
    {
        OwnedKey key;
        LONG result = RegOpenKeyExA(root, path, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, key.Receive());
        if (result != ERROR_SUCCESS) return result;
        char name[kSubKeyNameLength + 1];
        for (;;) {
            DWORD length = sizeof name;
            // Index 0 each time, because every deleted sub-key shifts the rest down, so a rising
            // index would skip keys.
            result = RegEnumKeyExA(key.Get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (result == ERROR_NO_MORE_ITEMS) break;
            if (result != ERROR_SUCCESS) return result;
            result = DeleteKeyTree(key.Get(), name);
            if (result != ERROR_SUCCESS) return result;
        }
    }  // closed before the key itself goes
    return RegDeleteKeyA(root, path);
}
