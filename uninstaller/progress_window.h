// The window the uninstaller shows while it removes (never when silent): a
// heading with the product's name, a bar for the steps done, and the item in
// hand. It has no Cancel and cannot be closed: a removal stopped halfway
// would leave a product that no longer runs yet is still listed as
// installed, so a removal once agreed to goes to its end.
#pragma once
#include <windows.h>
#include <stdint.h>

// Its window class and the ids of its controls, for tools that look at it.
const char kProgressWindowClass[] = "KestrelUninstallProgress";
enum : int { kProgressHeadingId = 100, kProgressBarId = 101, kProgressItemId = 102 };

// The window while it is open. It is a plain record, closed explicitly: the
// one instance lives for the whole process, and a destructor on it would only
// be queued for an exit that the program's own start-up never runs.
struct ProgressWindow {
    HWND window = nullptr;
};

// Shows the window, captioned `title`, with `heading` over the bar at 0.
// False, with nothing shown, when it cannot be made: removal goes on without.
bool OpenProgressWindow(ProgressWindow* progress, const char* title, const char* heading);

// Sets the bar to `done` of `total` and the item line to `item`, then lets
// the window handle what waits in its queue (paint, move), so that it is
// drawn and answers between items. Nothing when the window is not open.
void ShowProgress(const ProgressWindow& progress, uint32_t done, uint32_t total, const char* item);

void CloseProgressWindow(ProgressWindow* progress);
