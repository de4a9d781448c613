#include <windows.h>
#include <shlobj.h>

#include <string.h>

#include "base/memory.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "integration/extension_hooks.h"
#include "integration/path_variables.h"
#include "integration/version_library.h"
#include "system/file_system.h"

namespace {

// A destination that does not fit in a path buffer is never cut short (a cut
// name can point at a different, existing file): the path becomes empty and
// the engine is told, so that installing the entry fails instead of being
// skipped.
void MarkTooLong(char* path) {
    path[0] = 0;
    g_engine.destinationTooLong = true;
}

void SystemFolderInto(char* out) {
    UINT n = GetSystemDirectoryA(out, kPathCapacity);
    if (n == 0 || n >= kPathCapacity) out[0] = 0;
}

// Kind 2: the folder the system's version-aware placement chooses for a shared
// file of this name, else the system folder. `out` holds the installation
// folder on entry. Returns 1 when the placement reports the file in use.
int PlaceSharedFile(char* out, const char* name, bool* testInUse) {
    const VersionLibrary* version = GetVersionLibrary();
    char* work = static_cast<char*>(AllocateBlock(3 * kPathCapacity));
    if (!work || !version || !version->verFindFile) {
        FreeBlock(work);
        SystemFolderInto(out);
        *testInUse = true;
        return 0;
    }
    char* windowsFolder = work;
    char* currentFolder = work + kPathCapacity;
    char* destinationFolder = work + 2 * kPathCapacity;
    UINT n = GetWindowsDirectoryA(windowsFolder, kPathCapacity);
    if (n >= kPathCapacity) windowsFolder[0] = 0;
    UINT currentLength = kPathCapacity, destinationLength = kPathCapacity;
    DWORD answer = version->verFindFile(VFFF_ISSHAREDFILE, name, windowsFolder, out, currentFolder,
                                        &currentLength, destinationFolder, &destinationLength);
    int result = 0;
    if (answer & VFF_FILEINUSE)
        result = 1;
    else
        *testInUse = true;
    destinationFolder[kPathCapacity - 1] = 0;
    if (destinationFolder[0])
        CopyPath(out, destinationFolder);
    else
        SystemFolderInto(out);
    FreeBlock(work);
    return result;
}

}  // namespace

bool IsEntryForThisSystem(const FileEntry* entry) {
    return (EntryFlags(entry) & g_runState.osMask) != 0;
}

int ResolveDestination(FileEntry* entry) {
    char* out = g_engine.destinationPath;
    g_engine.destinationTooLong = false;
    const char* relativePath = EntryString(entry, kRelativePath);
    DestinationHookBlock block = {out, kPathCapacity, relativePath};
    if (CallHook(kHookDestination, &block) != 0) return 0;

    const RunState& run = g_runState;
    CopyPath(out, run.installFolder);
    const uint32_t flags = EntryFlags(entry);
    if (flags & kStayInSetupFolder) {
        CopyPath(out, run.packagePath);
        char* last = strrchr(out, '\\');
        if (last)
            last[1] = 0;
        else
            out[0] = 0;
        if (!AppendWhole(out, relativePath)) MarkTooLong(out);
        return 0;
    }

    const char* lastBackslash = strrchr(relativePath, '\\');
    const char* name = lastBackslash ? lastBackslash + 1 : relativePath;
    bool nameOnly = true, testInUse = false;
    int result = 0;
    switch (EntryFolderKind(entry)) {
    case kInstallFolderKeep: nameOnly = false; break;
    case kWindowsFolder: {
        char windows[kPathCapacity];
        UINT n = GetWindowsDirectoryA(windows, kPathCapacity);
        if (n != 0 && n < kPathCapacity) CopyPath(out, windows);
        break;
    }
    case kSharedSystemFolder: result = PlaceSharedFile(out, name, &testInUse); break;
    case kFontsFolder:
        g_shellFolderLookup(CSIDL_FONTS, out);
        testInUse = true;
        break;
    case kDesktopFolder: g_shellFolderLookup(CSIDL_DESKTOPDIRECTORY, out); break;
    case kCommonDesktopFolder: g_shellFolderLookup(CSIDL_COMMON_DESKTOPDIRECTORY, out); break;
    case kTempFolder: {
        char temp[kPathCapacity];
        DWORD n = GetTempPathA(kPathCapacity, temp);
        if (n != 0 && n < kPathCapacity) CopyPath(out, temp);
        break;
    }
    case kCustomFolderKind:
        CopyPath(out, EntryString(entry, kCustomFolder));
        if (ExpandVariables(out, out, kPathCapacity) >= kPathCapacity) {
            MarkTooLong(out);
            return 0;
        }
        break;
    case kDocumentsFolder:
        g_shellFolderLookup(CSIDL_PERSONAL, out);
        nameOnly = false;
        break;
    case kAppDataFolder:
        g_shellFolderLookup(CSIDL_APPDATA, out);
        nameOnly = false;
        break;
    default: break;  // 4 and every unknown kind: the installation folder, name only
    }
    if (!JoinPath(out, out, nameOnly ? name : relativePath)) MarkTooLong(out);
    if (testInUse) result = IsFileInUse(out);
    return result;
}
