// Drives the real setup program's windows from a test program: finds the main
// window, the wizard's frame, bands and page, reads texts and formats, presses
// buttons, answers message boxes and takes screenshots. Everything goes
// through the Win32 API across the process boundary, as a user's tools would.
#pragma once
#include <windows.h>

#include <richedit.h>

#include <functional>
#include <string>

#include "wizard/window_ids.h"

namespace ui {

// Generous: an i686 program runs under qemu and may be slow to start.
const DWORD kWaitMs = 30000;

// A started setup program and its main window.
struct Setup {
    HANDLE process = nullptr;
    DWORD id = 0;
    HWND main = nullptr;
    Setup() = default;
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;
    ~Setup();  // ends the program if it still runs
    // The exit code once the program has ended; STILL_ACTIVE (and a failure)
    // after `ms`.
    DWORD ExitCode(DWORD ms = kWaitMs);
};

// Starts `exe` (with `arguments`) and waits until its main window
// ("KestrelClass") is shown; a failure of the test otherwise.
bool Start(Setup& setup, const std::string& exe, const std::string& arguments = "");

// Starts `exe` (with `arguments`) without waiting for any window: for a
// program that asks its first question by message box or hands its work to
// a copy of itself.
bool Launch(Setup& setup, const std::string& exe, const std::string& arguments = "");

// A program that hands its work to a copy of itself (the uninstaller runs from
// the temp folder): waits, while `original` runs, for a visible top-level
// window of any process that `match` accepts, and takes that window's process
// as `copy`. A failure of the test on time-out.
bool FollowToCopy(const Setup& original, Setup& copy, const std::string& what,
                  const std::function<bool(HWND)>& match, DWORD ms = kWaitMs);

// A visible top-level window of the program with class `className`, if
// any; never fails the test.
HWND FindWindowOfClass(const Setup& setup, const std::string& className);
// Waits for one and returns it; null (and a failure of the test) on time-out.
HWND WaitForWindowOfClass(const Setup& setup, const std::string& className, DWORD ms = kWaitMs);

// Waits until `ready` returns true; on time-out the test fails with `what`
// and a list of the process's windows.
bool WaitFor(const Setup& setup, const std::string& what, const std::function<bool()>& ready,
             DWORD ms = kWaitMs);

// The wizard frame: the main window's child dialog (windowed) or the dialog
// it owns (full screen); null when none.
HWND Frame(const Setup& setup);
// A child of the frame by its id (FrameChildId): bands and the current page.
HWND FrameChild(const Setup& setup, int id);
inline HWND Page(const Setup& setup) { return FrameChild(setup, kPageWindowId); }
inline HWND ButtonBar(const Setup& setup) { return FrameChild(setup, kButtonBarWindowId); }
inline HWND HeaderBand(const Setup& setup) { return FrameChild(setup, kHeaderBandWindowId); }
inline HWND SidePanel(const Setup& setup) { return FrameChild(setup, kSidePanelWindowId); }
// A control of the button bar (1 Next, 2 Cancel, 1045 Back).
HWND BarButton(const Setup& setup, int id);

// The text without its markup tags (<b>, <a ...> ...).
std::string WithoutTags(const std::string& text);
// Waits for a page whose header title (1046) reads `title` (tags aside);
// returns the page.
HWND WaitForPage(const Setup& setup, const std::string& title, DWORD ms = kWaitMs);

std::string Text(HWND window);  // WM_GETTEXT
std::string ClassOf(HWND window);
// The window's rectangle in its parent's client coordinates (screen
// coordinates for a top-level window).
RECT PlaceOf(HWND window);

// The character format of the rich text control's characters [start, end),
// read with EM_GETCHARFORMAT through memory of the program's own.
bool CharFormat(const Setup& setup, HWND richText, int start, int end, CHARFORMATA* format);

// Presses a button (posted, so that a message box it opens does not block).
void Click(HWND button);

// Waits for a message box of the program and returns it; reads its text.
HWND WaitForMessageBox(const Setup& setup, DWORD ms = kWaitMs);
// The message box on screen now, if any; never fails the test.
HWND FindMessageBox(const Setup& setup);
std::string MessageBoxText(HWND box);
// Presses button `id` (IDYES, IDNO, IDOK...) of a message box.
void Answer(HWND box, int id);

// The windows of the process, one a line: class, id, text, visibility, place.
std::string DescribeWindows(DWORD processId);

// Writes what the screen shows of `window` to a PNG file; false on failure.
bool SaveScreenshot(HWND window, const std::string& path);

}  // namespace ui
