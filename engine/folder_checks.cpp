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

// The missing folder the user last agreed to have made: coming back to the
// folder page with the same folder does not ask again.
char g_agreedFolder[kPathCapacity];

typedef BOOL(WINAPI* GetDiskFreeSpaceExFn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                           PULARGE_INTEGER);

// Characters that Windows refuses in a file or folder name, and a colon
// anywhere but after the drive letter. Walked by character, so that the
// second byte of a double-byte character is never taken for one of them.
bool HasForbiddenCharacter(const char* folder) {
    for (const char* p = folder; *p; p = CharNextA(p)) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < ' ' || strchr("<>\"|?*", c) || (c == ':' && p != folder + 1)) return true;
    }
    return false;
}

// 0 when a file can be made in `folder`, else the system's error: a file of a
// unique name is made there and deleted at once.
DWORD WriteProbe(const char* folder) {
    char probe[kPathCapacity + 16];
    if (!GetTempFileNameA(folder, "kst", 0, probe)) return GetLastError();
    DeleteFileA(probe);
    return 0;
}

// 0 when the folder can be made (where missing) and take files: the deepest
// of its folders that exists must take a new file, and nothing along the path
// may be a file. Else the system's error for what stands in the way.
DWORD WritableError(const char* folder) {
    char existing[kPathCapacity];
    lstrcpynA(existing, folder, sizeof existing);
    const DWORD attributes = CutToExistingPart(existing);
    if (attributes == INVALID_FILE_ATTRIBUTES) return ERROR_PATH_NOT_FOUND;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? WriteProbe(existing) : ERROR_DIRECTORY;
}

}  // namespace

int ValidateFolder(bool createNow) {
    char* folder = g_runState.installFolder;
    TrimFolder(folder);
    g_engine.folderToCreate = false;
    if (!folder[0] || HasForbiddenCharacter(folder)) return kErrorInvalidFolder;
    if (MakeFullPath(folder)) TrimFolder(folder);
    int veto = CallHook(kHookFolderCheck, nullptr);
    if (veto != 0) return veto;
    const bool exists = IsExistingFolder(folder);
    // Nothing is written for a preview, so nothing needs to be writable.
    if (!g_runState.preview) {
        const DWORD refusal = WritableError(folder);
        if (refusal) {
            g_engine.systemErrorCode = refusal;
            return kErrorSystem;
        }
    }
    if (!exists) {
        const char* question = LookupMessage(kMsgCreateFolder);
        const bool agreed = lstrcmpiA(folder, g_agreedFolder) == 0;
        if (question[0] && !g_runState.silent && !agreed && !AskUser(question, false))
            return kErrorDeclined;
        lstrcpynA(g_agreedFolder, folder, kPathCapacity);
        if (g_runState.preview) return 0;
        g_engine.folderToCreate = true;
        if (!createNow) return 0;
    }
    return CreateAgreedFolder();
}

int CreateAgreedFolder() {
    const char* folder = g_runState.installFolder;
    if (g_engine.folderToCreate) {
        // CreateFolderPath makes the folders up to the last backslash.
        char path[kPathCapacity];
        FolderWithBackslash(path, folder);
        CreateFolderPath(path);
        g_engine.folderToCreate = false;
    }
    return SetCurrentDirectoryA(folder) ? 0 : kErrorInvalidFolder;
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
