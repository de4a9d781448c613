#include "engine/other_variants.h"

#include <windows.h>

#include <string.h>

#include "system/file_system.h"
#include "base/paths.h"
#include "base/owned_handles.h"
#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/pre_install_checks.h"
#include "integration/install_scope.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

enum : DWORD {
    kUninstallStringCapacity = 360,
    kDeleteWaitMs = 3000,
};

// Runs `program` /X and waits for it; true when it was started and ended with
// the codes of kestrel-uninstall that mean the variant is gone (files in use
// may still go at the next restart).
bool RunAndWait(const char* program) {
    char commandLine[kUninstallStringCapacity + 8];
    wsprintfA(commandLine, "\"%s\" /X", program);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &startup, &process))
        return false;
    OwnedHandle thread(process.hThread), running(process.hProcess);
    DWORD code = 0;
    while (GetExitCodeProcess(running.Get(), &code) && code == STILL_ACTIVE) {
        StayResponsive();
        WaitForSingleObject(running.Get(), 50);
    }
    return code == kUninstallDone || code == kUninstallRestartNeeded;
}

// The uninstaller's file is free only after its process has ended, which may
// take a moment after the program that was waited for has returned. Its
// folder goes with it when nothing else is left there.
void DeleteWhenReleased(const char* program) {
    const DWORD start = GetTickCount();
    while (!DeleteFileA(program)) {
        if (GetTickCount() - start >= kDeleteWaitMs) return;
        StayResponsive();
        Sleep(50);
    }
    char folder[kUninstallStringCapacity + 1];
    lstrcpyA(folder, program);
    if (CutAtLastBackslash(folder)) RemoveDirectoryA(folder);
}

// The registration holds the uninstaller's path in double quotes; a value
// written without them is taken as it is.
void Unquote(char* path) {
    if (path[0] != '"') return;
    char* close = strchr(path + 1, '"');
    if (!close) return;
    *close = 0;
    memmove(path, path + 1, strlen(path + 1) + 1);
}

void UninstallVariant(const char* productName) {
    char key[sizeof kUninstallKey + kPathCapacity];
    lstrcpyA(key, kUninstallKey);
    lstrcpynA(key + sizeof kUninstallKey - 1, productName, kPathCapacity);
    char program[kUninstallStringCapacity + 1] = "";
    DWORD type = 0, size = kUninstallStringCapacity;
    {
        OwnedKey opened;
        if (RegOpenKeyExA(ScopeRoot(), key, 0, KEY_READ, opened.Receive()) != ERROR_SUCCESS ||
            RegQueryValueExA(opened.Get(), "UninstallString", nullptr, &type,
                             reinterpret_cast<BYTE*>(program), &size) != ERROR_SUCCESS ||
            type != REG_SZ)
            return;
    }
    program[size < kUninstallStringCapacity ? size : kUninstallStringCapacity] = 0;
    Unquote(program);
    if (!CanOpenForReading(program)) return;  // an uninstaller that is gone is passed over
    // An uninstaller that refused (a damaged log) or left part of its variant
    // is kept: that variant stays installed, and removable by it.
    if (RunAndWait(program)) DeleteWhenReleased(program);
}

}  // namespace

void UninstallOtherVariants() {
    for (int v = 0; v < g_package.variantCount; ++v) {
        if (v == g_runState.currentVariant) continue;
        const FileEntry* first = EntryAt(v, 0);
        if (!first || !(EntryKindStatus(first) & kKindUninstaller)) continue;
        const char* name =
            VariantString(g_package.variants[v].texts.data, variant_layout::productName);
        if (!name || !name[0]) continue;
        UninstallVariant(name);
    }
}
