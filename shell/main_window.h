// The installer's top-level window: parent of the wizard frame, and the window a
// second copy of the same installer finds and asks who is running.
#pragma once
#include <stdint.h>

#define kMainWindowClass "KestrelClass"
enum : unsigned { kSingleInstanceQuery = 0x8001 };  // WM_APP + 1, wParam 1, lParam 2

// The class atom, 0 on failure.
unsigned short RegisterMainClass();
// Creates and shows the main window; false when it cannot be created.
bool CreateMainWindow();
