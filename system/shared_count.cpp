/*
 * Keeps per-file use counts in the machine's SharedDLLs key: each step opens the key, reads the
 * four-byte count through ReadCount, then writes it back or deletes the value, and OwnedKey closes
 * the key.
 */
#include "system/shared_count.h"

#include <windows.h>

#include "base/owned_handles.h"

namespace {

bool OpenSharedList(OwnedKey* key) {
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                         KEY_ALL_ACCESS, key->Receive()) == ERROR_SUCCESS;
}

// Some products store the count as binary data of the same four bytes: it
// keeps the type it had. Anything else is not a count.
bool ReadCount(HKEY key, const char* path, DWORD* type, DWORD* count) {
    // The data must be exactly four bytes: a larger value fails the query and a shorter one fails
    // the size check.
    DWORD size = sizeof *count;
    return RegQueryValueExA(key, path, nullptr, type, reinterpret_cast<BYTE*>(count), &size) ==
               ERROR_SUCCESS &&
           size == sizeof *count && (*type == REG_DWORD || *type == REG_BINARY);
}

}  // namespace

void IncrementSharedCount(const char* path) {
    OwnedKey key;
    if (!OpenSharedList(&key)) return;
    DWORD type = REG_DWORD, count = 0;
    if (ReadCount(key.Get(), path, &type, &count)) {
        // The count stops at its maximum rather than wrapping to 0, which would later read as the
        // last user.
        if (count != 0xFFFFFFFFu) ++count;
    } else {
        // A missing or foreign value is replaced by a fresh REG_DWORD count of 1.
        type = REG_DWORD;
        count = 1;
    }
    RegSetValueExA(key.Get(), path, 0, type, reinterpret_cast<const BYTE*>(&count), sizeof count);
}

SharedCountResult DecrementSharedCount(const char* path) {
    OwnedKey key;
    DWORD type = REG_DWORD, count = 0;
    if (!OpenSharedList(&key) || !ReadCount(key.Get(), path, &type, &count))
        return kSharedNotCounted;
    if (count > 1) {
        --count;
        return RegSetValueExA(key.Get(), path, 0, type, reinterpret_cast<const BYTE*>(&count),
                              sizeof count) == ERROR_SUCCESS
                   ? kSharedStillUsed
                   : kSharedNotCounted;
    }
    return RegDeleteValueA(key.Get(), path) == ERROR_SUCCESS ? kSharedLastUser : kSharedNotCounted;
}
