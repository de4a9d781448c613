// The Progress page: starts the installation when it opens and keeps Cancel
// live while it runs.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
