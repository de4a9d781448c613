#include "wizard/button_bar.h"

#include "base/run_state.h"
#include "package/message_ids.h"
#include "package/setup_package.h"
#include "wizard/band_painting.h"
#include "wizard/colour_rules.h"
#include "wizard/installer_message.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/page_controls.h"
#include "wizard/page_default.h"
#include "wizard/window_ids.h"
#include "engine/engine_state.h"
#include "wizard/wizard_state.h"

namespace {

int32_t BarColour() { return ConfigI32(g_package.config, config_layout::barColour); }

BOOL InitialiseBar(HWND bar) {
    g_wizard.buttonBar = bar;
    SetWindowLongPtrA(bar, GWLP_ID, kButtonBarWindowId);
    const int32_t colour = BarColour();
    ReplaceBrush(&g_wizard.barBrush, colour, -1);
    const uint8_t* config = g_package.config.record;
    if (BarControlCount(config))
        CreatePageControls(bar, BarControlCount(config), BarControls(config), colour,
                           kSystemColour);
    g_wizard.nextButton = GetDlgItem(bar, kIdNext);
    g_wizard.cancelButton = GetDlgItem(bar, kIdCancel);
    SetButtonCaption(kBarButtonBack, kButtonBack);
    SetButtonCaption(kBarButtonNext, kButtonNext);
    SetButtonCaption(kBarButtonCancel, kButtonExit);
    const int32_t height = ButtonBarHeight();
    SetWindowPos(bar, nullptr, 0, FrameClientHeight() - height, FrameClientWidth(), height,
                 SWP_NOZORDER);
    return TRUE;
}

INT_PTR Paint(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT client;
    GetClientRect(bar, &client);
    PaintButtonBar(dc, client);
    EndPaint(bar, &paint);
    return TRUE;
}

// A command that reaches the bar without its button (the keyboard, the close
// command) does nothing while that button is disabled: Next must not leave a
// page that holds it back, nor Cancel a moment that does not allow leaving.
bool ButtonAllows(HWND bar, int id) {
    HWND button = GetDlgItem(bar, id);
    return !button || IsWindowEnabled(button);
}

// Leaving before the installation has started needs one question and nothing
// after it: there is nothing to report. Leaving while it runs (Cancel locked
// by then) asks with No as the default and says that it did not complete.
bool ConfirmWizardExit() {
    const bool installing = g_engine.installRunning;
    return ConfirmThenInform(kTextExitWizard, installing ? kErrorCancelled : 0, installing);
}

void ActOnCommand(HWND bar, int id) {
    if ((id == kIdNext || id == kIdBack || id == kIdCancel) && !ButtonAllows(bar, id)) return;
    if (id == kIdNext) {
        g_wizard.pageResult = kPageResultNext;
    } else if (id == kIdBack) {
        g_wizard.pageResult = kPageResultBack;
    } else if (id == kIdCancel) {
        if (g_wizard.navigationState & kNavCancelWithoutQuestion) {
            g_wizard.pageResult = kPageResultExit;
        } else if (ConfirmWizardExit()) {
            g_wizard.pageResult = kPageResultExit;
            g_wizard.cancelled = true;
        }
    }
}

}  // namespace

INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return InitialiseBar(bar);
    case WM_PAINT: return Paint(bar);
    case WM_COMMAND:
        // The page sees the command first and may keep the wizard where it is.
        if (!g_wizard.currentPage ||
            !SendMessageA(g_wizard.currentPage, WM_COMMAND, wParam, lParam))
            ActOnCommand(bar, LOWORD(wParam));
        return TRUE;
    case WM_NCDESTROY:
        DeleteBrush(&g_wizard.barBrush);
        if (g_wizard.buttonBar == bar) g_wizard.buttonBar = nullptr;
        g_wizard.nextButton = g_wizard.cancelButton = nullptr;
        break;
    }
    if (IsControlColourMessage(message))
        return AnswerColour(wParam, kSystemColour, BarColour(), g_wizard.barBrush);
    return HandleRichTextNotify(bar, message, wParam, lParam);
}
