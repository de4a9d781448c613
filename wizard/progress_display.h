// The Progress page's display of the file loop: the percentage as text and
// bar, and the file in hand. The engine's reports reach it only between
// ProgressInit and ProgressEnd.
#pragma once
#include <windows.h>

// Takes `page`'s controls as the display (bar 1009 set to 0..100).
void ProgressInit(HWND page);
// The page is going: the engine's reports go nowhere from now on.
void ProgressEnd();

// The wizard's progress calls of the user interface (base/user_interface.h);
// each does nothing while no Progress page is shown.
void ShowProgressPercent(unsigned percent);
void ShowProgressFile(const char* path);
void ShowProgressInstallTexts();
