/*
 * Reads a key's default value as text; the key is opened only for querying and closed by OwnedKey
 * on each return.
 */
#include "integration/registry_keys.h"

#include "base/owned_handles.h"

LONG ReadDefaultValue(HKEY root, const char* path, char* buffer) {
    buffer[0] = 0;
    OwnedKey key;
    const LONG opened = RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, key.Receive());
    if (opened != ERROR_SUCCESS) return opened;
    DWORD type = 0;
    DWORD size = MAX_PATH;
    // A value over MAX_PATH bytes fails the query and, like a value that is not text, leaves the
    // buffer empty.
    if (RegQueryValueExA(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        buffer[0] = 0;
    else
        buffer[size < MAX_PATH ? size : MAX_PATH - 1] = 0;  // a stored value may lack its NUL
    return ERROR_SUCCESS;
}
