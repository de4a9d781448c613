/*
 * Shows a fixed, centred removal window with a heading, a percentage bar and an item line, all
 * laid out from the GUI font's line height. OpenProgressWindow must run first. ShowProgress then
 * updates the bar and item and drains the thread's message queue, and CloseProgressWindow destroys
 * the window. Both later calls check the stored handle, so they do nothing once the window is
 * closed or was never made.
 */
#include "uninstaller/progress_window.h"

#include <commctrl.h>

namespace {

// The bar counts in per cent: the 16-bit range that every version of the
// common controls knows.
enum : int { kBarEnd = 100 };

// Closing is refused: see the header.
LRESULT CALLBACK ProgressWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Swallowing WM_CLOSE keeps Alt+F4 from destroying the window, which DefWindowProc would do.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterProgressClass(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProgressWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour index used as a class brush must be given plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kProgressWindowClass;
    return RegisterClassA(&wc) != 0;
}

// The height of a line of `font`, which sets the whole layout, so that the
// window grows with the system's font size.
int LineHeight(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // Falls back to 16 pixels when no metrics were read.
    return metrics.tmHeight > 0 ? metrics.tmHeight + metrics.tmExternalLeading : 16;
}

void AddControl(HWND parent, const char* className, DWORD style, int id, const char* text, int top,
                int line, HFONT font) {
    RECT client;
    GetClientRect(parent, &client);
    HWND control = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, line, top,
                                   client.right - 2 * line, line, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleA(nullptr), nullptr);
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

}  // namespace

bool OpenProgressWindow(ProgressWindow* progress, const char* title, const char* heading) {
    InitCommonControls();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // RegisterClassA fails for a class already registered, so a second open in the same process
    // returns false.
    if (!RegisterProgressClass(instance)) return false;
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const int line = LineHeight(font);
    // Heading, bar and item line, a line apart and a line from the edges.
    RECT r = {0, 0, 28 * line, 6 * line};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION;  // no system menu: nothing to close
    // Grows the rectangle to the outer size, so the caption and frame do not eat the laid-out
    // client area.
    AdjustWindowRect(&r, style, FALSE);
    const int width = r.right - r.left, height = r.bottom - r.top;
    progress->window = CreateWindowExA(WS_EX_DLGMODALFRAME, kProgressWindowClass, title, style,
                                       (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                       (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                       nullptr, nullptr, instance, nullptr);
    if (!progress->window) return false;
    AddControl(progress->window, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kProgressHeadingId,
               heading, line, line, font);
    AddControl(progress->window, PROGRESS_CLASSA, 0, kProgressBarId, "", 5 * line / 2, line, font);
    SendDlgItemMessageA(progress->window, kProgressBarId, PBM_SETRANGE, 0, MAKELPARAM(0, kBarEnd));
    AddControl(progress->window, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_PATHELLIPSIS,
               kProgressItemId, "", 4 * line, line, font);
    ShowWindow(progress->window, SW_SHOWNORMAL);
    SetForegroundWindow(progress->window);
    // Sets the bar to 0 and drains the queue, so the window is painted before the first item.
    ShowProgress(*progress, 0, 1, "");
    return true;
}

void ShowProgress(const ProgressWindow& progress, uint32_t done, uint32_t total, const char* item) {
    if (!progress.window) return;
    // MulDiv rounds to the nearest percent: 3 of 8 gives 38. A zero total shows 0 instead of
    // dividing by zero.
    const int percent =
        total ? MulDiv(static_cast<int>(done), kBarEnd, static_cast<int>(total)) : 0;
    SendDlgItemMessageA(progress.window, kProgressBarId, PBM_SETPOS, static_cast<WPARAM>(percent),
                        0);
    SetDlgItemTextA(progress.window, kProgressItemId, item);
    MSG message;
    // Runs without blocking and dispatches every queued message of the thread, not only this
    // window's.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void CloseProgressWindow(ProgressWindow* progress) {
    if (progress->window) DestroyWindow(progress->window);
    // Clearing the handle makes later ShowProgress calls and a second close harmless.
    progress->window = nullptr;
}
