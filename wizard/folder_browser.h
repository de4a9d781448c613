// The shell's folder browser, as the Folder page's browse button opens it.
#pragma once
#include <windows.h>

// Lets the user choose a folder, starting at `path` (260 bytes) when it
// exists. Returns 1 with the chosen folder's path in `path`, or 0 (cancelled,
// no file-system folder, or no shell allocator) with `path` unchanged.
int BrowseForFolder(HWND owner, char* path);
