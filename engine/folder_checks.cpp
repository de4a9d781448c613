#include <windows.h>

#include <string.h>

#include "base/paths.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/engine_state.h"
#include "engine/folder_checks.h"
#include "integration/extension_hooks.h"
#include "integration/path_variables.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/file_system.h"

namespace {

typedef BOOL(WINAPI* GetDiskFreeSpaceExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                           PULARGE_INTEGER);

}  // namespace

int ValidateFolder() {
    char* folder = g_runState.installFolder;
    TrimFolder(folder);
    if (!folder[0]) return kErrorInvalidFolder;
    if (MakeFullPath(folder)) TrimFolder(folder);
    int veto = CallHook(kHookFolderCheck, nullptr);
    if (veto != 0) return veto;
    if (!SetCurrentDirectoryA(folder)) {
        const char* question = LookupMessage(kMsgCreateFolder);
        if (question[0] && !g_runState.silent && !AskUser(question, false)) return kErrorDeclined;
        if (g_runState.preview) return 0;
        // CreateFolderPath makes the folders up to the last backslash.
        char path[kPathCapacity];
        FolderWithBackslash(path, folder);
        CreateFolderPath(path);
        if (!SetCurrentDirectoryA(folder)) return kErrorInvalidFolder;
    }
    return 0;
}

bool CheckRequiredFile() {
    if (g_engine.folderChecked) return true;
    const char* pattern = ConfigString(g_package.config, config_layout::requiredFileOffset);
    if (!pattern || !pattern[0]) return true;
    char path[kPathCapacity];
    ExpandVariables(path, pattern, sizeof path);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

int32_t GetFreeSpaceKb(const char* path, uint32_t* clusterKb) {
    if (clusterKb) *clusterKb = 1;
    if (!path || !path[0]) return kFreeSpaceUnknown;
    char local[kPathCapacity];
    lstrcpynA(local, path, sizeof local);
    const bool drivePath = local[0] && local[1] == ':' && local[2] == '\\';
    if (drivePath) local[3] = 0;
    // A share is measured by its name with a backslash, which the
    // installation folder does not keep.
    const bool networkPath = local[0] == '\\' && local[1] == '\\';
    if (networkPath) EnsureTrailingBackslash(local);
    int32_t result = kFreeSpaceUnknown;
    bool found = false;

    auto getEx = reinterpret_cast<GetDiskFreeSpaceExFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA")));
    if (getEx) {
        char query[kPathCapacity];
        lstrcpyA(query, local);
        if (!networkPath) StripTrailingBackslash(query);
        ULARGE_INTEGER available, total, totalFree;
        if (getEx(query, &available, &total, &totalFree)) {
            found = true;
            if (available.HighPart >= 1024)
                result = kFreeSpaceHuge;
            else
                result =
                    static_cast<int32_t>((available.HighPart << 22) | (available.LowPart >> 10));
            if (!clusterKb) return result;
        }
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(drivePath || networkPath ? local : path, &sectorsPerCluster,
                           &bytesPerSector, &freeClusters, &totalClusters))
        return result;
    const uint32_t clusterBytes = sectorsPerCluster * bytesPerSector;
    if (!found) result = static_cast<int32_t>(((clusterBytes >> 8) * freeClusters) >> 2);
    if (clusterKb) *clusterKb = clusterBytes ? (clusterBytes + 1023) / 1024 : 1;
    return result;
}
