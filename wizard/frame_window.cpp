/*
 * Runs the wizard's frame dialog. On WM_INITDIALOG it records the frame in the run state, sizes
 * and places it, builds the wizard font from the package config, and creates the header band, side
 * panel and button bar as child dialogs. Commands and Close are posted on to the button bar, and
 * Minimize minimizes the main window instead. WM_NCDESTROY deletes the font and forgets the frame.
 * Messages that fall through end in HandleRichTextNotify, which handles rich text link clicks and
 * selection changes.
 */
#include "wizard/frame_window.h"

#include "base/run_state.h"
#include "package/setup_package.h"
#include "resources/resource_ids.h"
#include "wizard/band_windows.h"
#include "wizard/button_bar.h"
#include "wizard/display_scale.h"
#include "wizard/markup_text.h"
#include "wizard/page_default.h"
#include "wizard/wizard_state.h"

namespace {

// The style whose outer size centres the full-screen frame.
const DWORD kCentringStyle = 0x80C80080;  // WS_POPUP|WS_BORDER|WS_SYSMENU|WS_DLGFRAME|DS_MODALFRAME

// Half the screen minus half the window, kept inside the main window.
int CentredOffset(int screen, int outer, int mainWindow) {
    // Example: screen 1920, outer 800, main window 1000 gives 960 - 400 = 560, which is cut to the
    // limit 1000 - 800 = 200. A main window narrower than the frame gives 0.
    int offset = screen / 2 - outer / 2;
    const int limit = mainWindow - outer;
    if (limit < 0) return 0;
    if (offset > limit) offset = limit;
    return offset < 0 ? 0 : offset;
}

void PlaceFrame(HWND frame) {
    const int width = FrameClientWidth(), height = FrameClientHeight();
    // In windowed mode the layout size becomes the whole window size at 0,0, with no border added.
    if (!(ConfigFlags(g_package.config) & kFullScreen)) {
        SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOZORDER);
        return;
    }
    RECT outer = {0, 0, width, height};
    // The client size is grown by that style's borders, so the centring uses the frame's outer
    // size.
    AdjustWindowRectEx(&outer, kCentringStyle, FALSE, 0);
    const int outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
    RECT main = {};
    GetWindowRect(g_runState.mainWindow, &main);
    const int x = CentredOffset(g_runState.screenWidth, outerWidth, main.right - main.left);
    const int y = CentredOffset(g_runState.screenHeight, outerHeight, main.bottom - main.top);
    SetWindowPos(frame, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER);
}

// The font's face name may fill its 32 bytes without an end; it is cut to 31.
// Its size is in the layout's pixels, like every other.
HFONT CreateWizardFont() {
    LOGFONTA font;
    CopyMemory(&font, g_package.config.record + config_layout::wizardFont, sizeof font);
    // Ends the face name in the last byte, even if the record filled all 32.
    font.lfFaceName[LF_FACESIZE - 1] = 0;
    font.lfHeight = ScaleToDisplay(font.lfHeight);
    font.lfWidth = ScaleToDisplay(font.lfWidth);
    return CreateFontIndirectA(&font);
}

void CreateBand(HWND frame, int templateId, DLGPROC procedure) {
    CreateDialogParamA(g_runState.instance, MAKEINTRESOURCEA(templateId), frame, procedure, 0);
}

BOOL InitialiseFrame(HWND frame) {
    // Set first, so message boxes raised while the bands are created are owned by the frame.
    g_runState.frameDialog = frame;
    PlaceFrame(frame);
    g_wizard.font = CreateWizardFont();
    CreateBand(frame, IDD_HIDDEN_BAND, HeaderBandProc);
    CreateBand(frame, IDD_HIDDEN_BAND, SidePanelProc);
    CreateBand(frame, IDD_CHILD_PANEL, ButtonBarProc);
    // Posted rather than sent, so the frame is drawn active after the dialog finishes
    // initialising.
    PostMessageA(frame, WM_NCACTIVATE, TRUE, 0);
    return TRUE;
}

// Closing the frame is the Cancel button, with its question.
INT_PTR CloseAsCancel(HWND frame) {
    // With a button bar, closing goes through its Cancel handling. Without one, the page result is
    // set to exit directly.
    if (g_wizard.buttonBar)
        PostMessageA(g_wizard.buttonBar, WM_COMMAND, IDCANCEL, 0);
    else
        g_wizard.pageResult = kPageResultExit;
    // A result of 0 and TRUE mark the message handled, so the default close never runs.
    SetWindowLongPtrA(frame, DWLP_MSGRESULT, 0);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return InitialiseFrame(frame);
    case WM_COMMAND:
        // Posted, so the button bar acts after this message returns. Without a button bar the
        // command is dropped.
        if (g_wizard.buttonBar) PostMessageA(g_wizard.buttonBar, WM_COMMAND, wParam, lParam);
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            ShowWindow(g_runState.mainWindow, SW_MINIMIZE);
            return TRUE;
        }
        if ((wParam & 0xFFF0) == SC_CLOSE) return CloseAsCancel(frame);
        break;
    case WM_NCDESTROY:
        if (g_wizard.font) DeleteObject(g_wizard.font);
        g_wizard.font = nullptr;
        // Cleared only while it still names this frame.
        if (g_runState.frameDialog == frame) g_runState.frameDialog = nullptr;
        break;
    }
    return HandleRichTextNotify(frame, message, wParam, lParam);
}
