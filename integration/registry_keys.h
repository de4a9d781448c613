// The small registry reads that several steps share.
#pragma once
#include <windows.h>

#include "system/registry_roots.h"

// Reads the default value of `path` below `root` into `buffer` (MAX_PATH
// bytes, always terminated). Returns the error of opening the key, else 0; a
// value that cannot be read leaves the buffer empty.
LONG ReadDefaultValue(HKEY root, const char* path, char* buffer);
