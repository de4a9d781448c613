#include <windows.h>

#include "package/variant_texts.h"
#include "resources/resource_ids.h"
#include "shell/run_state.h"
#include "wizard/restart_question.h"

namespace {
INT_PTR CALLBACK RestartQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, LookupMessage(7, 0));
        SetDlgItemTextA(dialog, IDOK, LookupMessage(8, 6));
        SetDlgItemTextA(dialog, IDCANCEL, LookupMessage(8, 2));
        SetDlgItemTextA(dialog, IDC_RESTART_TEXT, LookupMessage(6, 8));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    }
    return FALSE;
}
}  // namespace

int AskRestartQuestion() {
    return static_cast<int>(DialogBoxParamA(g_runState.instance,
                                            MAKEINTRESOURCEA(IDD_RESTART_QUESTION),
                                            g_runState.frameDialog, RestartQuestionProc, 0));
}
