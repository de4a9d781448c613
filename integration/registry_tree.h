// Deleting a registry key with everything below it.
#pragma once
#include <windows.h>

// Deletes `path` below `root` and all its sub-keys, deepest first. Returns 0,
// or the first registry error (the keys deleted before it stay deleted). An
// empty path would name the root itself: it returns ERROR_BADKEY and deletes
// nothing.
LONG DeleteKeyTree(HKEY root, const char* path);
