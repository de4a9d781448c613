#include <string.h>

#include "engine/engine_state.h"
#include "package/destination.h"
#include "shell/run_state.h"

// First form: the installation folder plus the relative path. Folder kinds,
// path variables and the in-use test follow with the package model.
int ResolveDestination(FileEntry* entry) {
    char* out = g_engine.destinationPath;
    strncpy(out, g_runState.installFolder, kPathCapacity - 1);
    out[kPathCapacity - 1] = 0;
    size_t n = strlen(out);
    if (n && out[n - 1] != '\\' && n + 1 < kPathCapacity) { out[n++] = '\\'; out[n] = 0; }
    strncat(out, EntryString(entry, kRelativePath), kPathCapacity - 1 - n);
    return 0;
}
