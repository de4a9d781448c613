// The Version choice page: one radio button per variant; choosing one makes it
// the current variant at once, so the page speaks the chosen variant's language.
#pragma once
#include <windows.h>

INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
