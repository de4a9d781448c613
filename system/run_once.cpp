#include <windows.h>

#include "base/owned_handles.h"
#include "system/run_once.h"

namespace {
// Process-wide and only growing: a second registration starts after the last
// name tried, so it never overwrites the first.
int g_runOnceCounter = 0;
enum : int { kRunOnceNames = 100 };
}  // namespace

bool RegisterRunOnce(HKEY root, const char* command) {
    OwnedKey key;
    if (RegCreateKeyExA(root, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0, nullptr,
                        0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool stored = false;
    for (; g_runOnceCounter < kRunOnceNames; ++g_runOnceCounter) {
        char name[24];
        wsprintfA(name, "%s%3.3d", "VellLaunch", g_runOnceCounter);
        if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            continue;
        // Stored without its terminating NUL, as the system's readers expect.
        stored = RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                                lstrlenA(command)) == ERROR_SUCCESS;
        ++g_runOnceCounter;
        break;
    }
    return stored;
}
