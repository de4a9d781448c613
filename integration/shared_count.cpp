#include "integration/shared_count.h"

#include <windows.h>

#include "base/owned_handles.h"

void IncrementSharedCount(const char* path) {
    OwnedKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_ALL_ACCESS,
                      key.Receive()) != ERROR_SUCCESS)
        return;
    DWORD type = REG_DWORD, count = 0, size = sizeof count;
    // Some products store the count as binary data of the same four bytes:
    // it keeps the type it had. Anything else is not a count and starts anew.
    if (RegQueryValueExA(key.Get(), path, nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) ==
            ERROR_SUCCESS &&
        size == sizeof count && (type == REG_DWORD || type == REG_BINARY)) {
        if (count != 0xFFFFFFFFu) ++count;
    } else {
        type = REG_DWORD;
        count = 1;
    }
    RegSetValueExA(key.Get(), path, 0, type, reinterpret_cast<const BYTE*>(&count), sizeof count);
}
