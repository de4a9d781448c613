// Giving a written file the times its entry carries.
#pragma once
#include <windows.h>

#include "package/file_list.h"

// Sets creation, last-access and last-write times from the entry's file
// times; does nothing for an entry without them.
void SetEntryFileTimes(HANDLE file, const FileEntry* entry);
