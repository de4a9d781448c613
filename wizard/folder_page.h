// The Folder page: chooses the installation folder and checks it before the
// wizard moves on.
#pragma once
#include <windows.h>

INT_PTR CALLBACK FolderPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
