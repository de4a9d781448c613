#include <windows.h>

#include <string.h>

#include "engine/deferred_files.h"
#include "system/file_system.h"
#include "base/memory.h"
#include "base/run_state.h"
#include "engine/component_registration.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/file_placement.h"
#include "system/dll_registration.h"
#include "package/setup_package.h"

namespace {
// One slot per entry of the current file list; the record's own reserved slot
// is too small to hold a pointer in a 64-bit build.
char** g_paths = nullptr;
uint32_t g_count = 0;

void FreeTable() {
    FreeBlock(g_paths);
    g_paths = nullptr;
    g_count = 0;
}

void Forget(uint32_t index) {
    FreeBlock(g_paths[index]);
    g_paths[index] = nullptr;
}

// Only a library that registers itself through its own entry points has an
// old registration to take back before its file is replaced.
bool UsesEntryPoints(const FileEntry* entry) {
    return (EntryFlags(entry) & kSelfRegister) &&
           !(EntryMoreFlags(entry) & (kRegistryFile | kTypeLibrary));
}

// One waiting file; records error 22 when it can neither be placed nor
// scheduled, or when its registration for the next start cannot be stored.
void Finish(FileEntry* entry, const char* temp) {
    if (g_engine.errorState) {
        DeleteFileA(temp);
        return;
    }
    ResolveDestination(entry);
    const char* destination = g_engine.destinationPath;
    if (!destination[0]) {
        DeleteFileA(temp);
        return;
    }
    const bool inUse = IsFileInUse(destination) != 0;
    const bool takesBackOld = !inUse && UsesEntryPoints(entry);
    if (takesBackOld) CallDllRegistration(destination, false);
    if (!PlaceFile(entry, temp, inUse)) {
        // The old file stays: so does its registration.
        if (takesBackOld) CallDllRegistration(destination, true);
        DeleteFileA(temp);
        return;
    }
    if (!IntegrateInstalledFile(entry, temp)) {
        SetInstallError(kErrorAccessDenied, destination);
        DeleteFileA(temp);
    }
}
}  // namespace

bool ResetDeferredFiles(uint32_t entryCount) {
    DiscardDeferredFiles();
    if (!entryCount) return true;
    g_paths = static_cast<char**>(AllocateBlock(entryCount * sizeof(char*)));
    if (!g_paths) return false;
    g_count = entryCount;
    return true;
}

bool SetDeferredPath(uint32_t index, const char* tempPath) {
    if (index >= g_count) return false;
    size_t n = strlen(tempPath) + 1;
    char* copy = static_cast<char*>(AllocateBlock(n));
    if (!copy) return false;
    memcpy(copy, tempPath, n);
    Forget(index);
    g_paths[index] = copy;
    return true;
}

const char* DeferredPath(uint32_t index) { return index < g_count ? g_paths[index] : nullptr; }

bool IsDeferredTempPath(const char* path) {
    for (uint32_t i = 0; i < g_count; ++i)
        if (g_paths[i] && lstrcmpiA(g_paths[i], path) == 0) return true;
    return false;
}

void FinishDeferredFiles() {
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_count && i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        if (!g_paths[i]) continue;
        Finish(entry, g_paths[i]);
        Forget(i);
    }
    DiscardDeferredFiles();  // anything left over belongs to no entry
}

void DiscardDeferredFiles() {
    for (uint32_t i = 0; i < g_count; ++i) {
        if (!g_paths[i]) continue;
        DeleteFileA(g_paths[i]);
        Forget(i);
    }
    FreeTable();
}
