// The Progress page's display of the file loop: the percentage as text and
// bar, and the file in hand. The engine's reports reach it only between
// ProgressInit and ProgressEnd.
#pragma once
#include <windows.h>

// Takes `page`'s controls as the display (bar 1009 set to 0..100) and connects
// the engine's reports to them.
void ProgressInit(HWND page);
// The page is going: the engine's reports go nowhere from now on.
void ProgressEnd();
