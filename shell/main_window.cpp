/*
 * Registers the top-level window class and creates the main window, windowed or full screen by the
 * configuration flags, with the wizard's frame dialog in it. The window procedure paints the
 * full-screen background, answers the single-instance query with the module sum, turns closing
 * into the wizard's Cancel and posts the quit message on destruction. RegisterMainClass must run
 * before CreateMainWindow, which creates a window of that class.
 */
#include <windows.h>

#include "base/run_state.h"
#include "package/setup_config.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "resources/resource_ids.h"
#include "shell/background_painter.h"
#include "shell/main_window.h"
#include "wizard/frame_window.h"
#include "wizard/page_default.h"
#include "wizard/wizard_state.h"

namespace {

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        // Windowed, the frame covers the whole client area; only the full-screen
        // window shows a background of its own.
        if ((ConfigFlags(g_package.config) & kFullScreen) && !IsIconic(window)) {
            PaintBackground(window);
            // In full screen the frame is a pop-up over the background, so its non-client area is
            // redrawn after the background is painted.
            if (g_runState.frameDialog)
                RedrawWindow(g_runState.frameDialog, nullptr, nullptr, RDW_FRAME);
            return 0;
        }
        break;
    case kSingleInstanceQuery:
        // Only the exact pair wParam 1 and lParam 2 is answered; any other use of the message goes
        // to the default procedure.
        if (wParam == 1 && lParam == 2) return static_cast<LRESULT>(g_runState.moduleSum);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // Closing the window is the wizard's Cancel, never a direct close.
            if (g_wizard.buttonBar)
                PostMessageA(g_wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
            else
                g_wizard.pageResult = kPageResultExit;
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_MAXIMIZE || (wParam & 0xFFF0) == SC_RESTORE) {
            // Maximizing or restoring also shows the frame dialog normally, then the default
            // handling still runs.
            if (g_runState.frameDialog) ShowWindow(g_runState.frameDialog, SW_SHOWNORMAL);
        }
        break;
    case WM_ACTIVATEAPP:
        if (g_runState.frameDialog) PostMessageA(g_runState.frameDialog, WM_NCACTIVATE, wParam, 0);
        break;
    case WM_NCDESTROY: PostQuitMessage(0); break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

unsigned short RegisterMainClass() {
    WNDCLASSA wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = g_runState.instance;
    wc.hIcon = LoadIconA(g_runState.instance, MAKEINTRESOURCEA(IDI_SETUP));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A null brush erases nothing, so the background is left to the WM_PAINT handling.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kMainWindowClass;
    return RegisterClassA(&wc);
}

bool CreateMainWindow() {
    RunState& run = g_runState;
    const SetupConfig& config = g_package.config;
    const int width = FrameClientWidth();
    const int height = FrameClientHeight();
    DWORD style;
    RECT r;
    if (!(ConfigFlags(config) & kFullScreen)) {
        style = 0x00CA0000;  // WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
        r = {0, 0, width, height};
        AdjustWindowRectEx(&r, style, FALSE, 0);  // the import the frame uses too
        int outerW = r.right - r.left, outerH = r.bottom - r.top;
        // The window is centred on the screen: an outer width of 800 on a 640-wide screen gives dx
        // -80, which is clamped to 0 so the left edge stays on screen.
        int dx = (run.screenWidth - outerW) / 2, dy = (run.screenHeight - outerH) / 2;
        if (dx < 0) dx = 0;
        if (dy < 0) dy = 0;
        OffsetRect(&r, dx, dy);
    } else {
        style = (ConfigFlags(config) & kFramedFullScreen) ? 0x02CF0000 : 0x82000000;
        if (ConfigFlags(config) & kMaximized) style |= WS_MAXIMIZE;
        r = {0, 0, run.screenWidth, run.screenHeight};
    }
    HWND window = CreateWindowExA(0, kMainWindowClass, LookupMessage(kMsgInstallerTitle), style,
                                  r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                                  nullptr, run.instance, nullptr);
    if (!window) return false;
    run.mainWindow = window;
    const int frameTemplate =
        (ConfigFlags(config) & kFullScreen) ? IDD_POPUP_FRAME : IDD_CHILD_PANEL;
    // On failure the main window is destroyed and mainWindow cleared, so no half-built window is
    // left behind.
    if (!CreateDialogParamA(run.instance, MAKEINTRESOURCEA(frameTemplate), window, FrameProc, 0)) {
        DestroyWindow(window);
        run.mainWindow = nullptr;
        return false;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return true;
}
