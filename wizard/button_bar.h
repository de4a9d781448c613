// The button bar: Back, Next and Cancel, whose commands the page sees first.
// The frame creates it.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
