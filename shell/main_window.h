// The installer's top-level window: parent of the wizard frame, and the window a
// second copy of the same installer finds and asks who is running.
#pragma once
#include <stdint.h>

#define kMainWindowClass "KestrelClass"
enum : unsigned { kSingleInstanceQuery = 0x8001 };  // WM_APP + 1, wParam 1, lParam 2

// The class atom, 0 on failure.
unsigned short RegisterMainClass();
// Creates the main window and in it the wizard's frame (windowed: a child that
// fills the client area; full screen: a pop-up centred above it), and shows
// them; false when either cannot be created.
bool CreateMainWindow();
