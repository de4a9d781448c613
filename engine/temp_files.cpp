/*
 * Creates uniquely named files in the system temp folder and copies files from beside the setup
 * package. CreateTempFile tries numbered names in turn, skips those that already open for reading,
 * and relies on CREATE_NEW for the rest. CopyFromSetupFolder builds its source path from the
 * package's folder and records failures in the engine's error state.
 */
#include <windows.h>

#include <string.h>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/temp_files.h"
#include "system/file_system.h"

HANDLE CreateTempFile(char* buffer, const char* pattern) {
    char folder[kPathCapacity];
    DWORD n = GetTempPathA(sizeof folder, folder);
    // A result of 0 is a failure; a result this close to the buffer size means the folder did not
    // fit or leaves no room for the added backslash.
    if (n == 0 || n >= sizeof folder - 1) return INVALID_HANDLE_VALUE;
    if (folder[n - 1] != '\\') lstrcatA(folder, "\\");
    for (int i = 1; i <= 998; ++i) {
        char name[32];
        wsprintfA(name, pattern, i);
        // Stops rather than cut the path short, since a shortened path would not be the name the
        // pattern produced.
        if (lstrlenA(folder) + lstrlenA(name) >= static_cast<int>(kPathCapacity)) break;
        lstrcpyA(buffer, folder);
        lstrcatA(buffer, name);
        if (CanOpenForReading(buffer)) continue;
        // CREATE_NEW: a name that another process took in the meantime is
        // passed over rather than overwritten.
        HANDLE h = CreateFileA(buffer, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
    }
    buffer[0] = 0;
    return INVALID_HANDLE_VALUE;
}

bool CopyFromSetupFolder(const char* destination, const char* packagePath, const char* name) {
    char source[kPathCapacity];
    source[0] = 0;
    const char* slash = strrchr(packagePath, '\\');
    // Keeps the backslash: for "D:\Setup\pkg.exe" the length is 9, giving "D:\Setup\". Without any
    // backslash, `name` stands alone.
    size_t folderLength = slash ? static_cast<size_t>(slash - packagePath + 1) : 0;
    if (folderLength >= sizeof source) folderLength = sizeof source - 1;
    memcpy(source, packagePath, folderLength);
    source[folderLength] = 0;
    strncat(source, name, sizeof source - 1 - folderLength);
    if (!CopyFileA(source, destination, FALSE)) {
        g_engine.systemErrorCode = GetLastError();
        SetInstallError(kErrorSystem, name);
        return false;
    }
    // Files on a CD keep their read-only attribute when copied; the copy must
    // be replaceable later.
    DWORD attributes = GetFileAttributesA(destination);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
    return true;
}
