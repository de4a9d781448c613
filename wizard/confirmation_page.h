// The Confirmation page: where the product goes, and Start, which starts the
// installation.
#pragma once
#include <windows.h>

INT_PTR CALLBACK ConfirmationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
