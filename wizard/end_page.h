// The End page: the installation's success, or the reason it failed.
#pragma once
#include <windows.h>

INT_PTR CALLBACK EndPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
