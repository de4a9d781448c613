/*
 * Maps a name from a change list to a file path, preferring the installed destination of a
 * matching package entry over the name expanded as written.
 */
#include <windows.h>

#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/list_file.h"
#include "integration/path_variables.h"
#include "package/file_list.h"
#include "package/setup_package.h"

namespace {

// Linear scan in list order, so among entries with the same relative path the first wins.
FileEntry* PackageFileNamed(const char* name) {
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry))
        if (lstrcmpiA(EntryString(entry, kRelativePath), name) == 0) return entry;
    return nullptr;
}

}  // namespace

bool ResolveListFile(const char* name) {
    char* path = g_engine.destinationPath;
    if (FileEntry* entry = PackageFileNamed(name)) {
        ResolveDestination(entry);
        return path[0] != 0;
    }
    if (ExpandVariables(path, name, kPathCapacity) < kPathCapacity) return path[0] != 0;
    path[0] = 0;
    return false;
}
