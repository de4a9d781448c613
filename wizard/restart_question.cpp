/*
 * Runs the modal restart question: its procedure gives the dialog the wizard font and package
 * texts, and ends with the id of the button pressed, which AskRestartQuestion returns.
 */
#include <windows.h>

#include "base/run_state.h"
#include "package/variant_texts.h"
#include "resources/resource_ids.h"
#include "wizard/markup_text.h"
#include "wizard/restart_question.h"
#include "wizard/wizard_state.h"

namespace {
INT_PTR CALLBACK RestartQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetFontOnChildren(dialog, g_wizard.font);
        SetWindowTextA(dialog, LookupMessage(kMsgInstallerTitle));
        SetDlgItemTextA(dialog, IDOK, LookupMessage(kMsgRestartButton));
        SetDlgItemTextA(dialog, IDCANCEL, LookupMessage(kMsgExitButton));
        SetDlgItemTextA(dialog, IDC_RESTART_TEXT, LookupMessage(kMsgRestartQuestion));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    // Other messages go to the rich text notifications, and FALSE leaves them to the dialog's
    // default handling.
    HandleRichTextNotify(dialog, message, wParam, lParam);
    return FALSE;
}
}  // namespace

void SetFontOnChildren(HWND window, HFONT font) {
    if (!window || !font) return;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

int AskRestartQuestion() {
    // DialogBoxParamA returns the value given to EndDialog, IDOK or IDCANCEL, or -1 when the
    // dialog cannot be created.
    return static_cast<int>(DialogBoxParamA(g_runState.instance,
                                            MAKEINTRESOURCEA(IDD_RESTART_QUESTION),
                                            g_runState.frameDialog, RestartQuestionProc, 0));
}
