// The texts every page shows from the package when it opens.
#pragma once
#include <windows.h>

// Texts of a page being initialised: window captions, body texts 1000 to 1003,
// button captions, then the navigation state `mask` (Back taken away on the
// first page; Cancel without question in preview mode).
void InitPageTexts(HWND page, unsigned mask);
