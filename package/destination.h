// Where a file entry goes on this machine.
#pragma once
#include <stdint.h>

#include "package/file_list.h"

// Writes the entry's destination into g_engine.destinationPath; returns 1 when
// the destination (of a shared system file or a font) is in use, else 0. An
// empty destinationPath means there is nothing to do for the entry.
int ResolveDestination(FileEntry* entry);
