// What an installed file needs besides being in place: its shared-use count,
// its font registration and its component registration, each by the entry's
// flags and the status the file loop gave it.
#pragma once

#include "package/file_list.h"

// Registers the component at g_engine.destinationPath (set by the caller with
// ResolveDestination): imports it into the registry with regedit (a
// registry-file entry), registers it as a type library with regtlib, or calls
// its own registration entry point; a file that replaces its destination only
// at the next restart gets that registration stored in RunOnce for the same
// start, and its old version is unregistered now. `pendingFile` is the file
// that holds the new contents until that restart (the entry's temp file), or
// null. False only when a registration for the next start could not be
// stored.
bool RegisterComponent(FileEntry* entry, const char* pendingFile);

// The shared-use count, the font and the registration of an entry whose file
// is now in place (or waits for the restart in `pendingFile`), for the
// statuses that call for each. False when the registration for the next
// start could not be stored.
bool IntegrateInstalledFile(FileEntry* entry, const char* pendingFile);
