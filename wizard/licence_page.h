// The Licence page: Next stays off until the reader chooses to agree, and each
// showing starts again from "do not agree".
#pragma once
#include <windows.h>

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
