// Whether a new file may replace an existing one that carries version
// information.
#pragma once
#include "package/file_list.h"

// 1 when the entry may replace the file at destinationPath, 0 when that file
// (newer, or of another language, and the user says no) stays.
int ShouldReplaceVersioned(FileEntry* entry);
