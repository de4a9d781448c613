// Where a file entry goes on this machine, and whether it is meant for it.
#pragma once
#include <stdint.h>

#include "package/file_list.h"

// Writes the entry's destination (at most 259 characters) into
// g_engine.destinationPath; returns 1 when the destination (of a shared system
// file or a font) is in use, else 0. An empty destinationPath means there is
// nothing to do for the entry, unless g_engine.destinationTooLong says that
// the destination would not fit in 259 characters. The extension library's
// hook 5 answers first.
int ResolveDestination(FileEntry* entry);

// True when the entry carries the OS bit of the running system
// (g_runState.osMask). Every consumer of the list tests this itself.
bool IsEntryForThisSystem(const FileEntry* entry);
