#include <windows.h>

#include "base/run_state.h"
#include "package/variant_texts.h"
#include "resources/resource_ids.h"
#include "wizard/restart_question.h"

namespace {
INT_PTR CALLBACK RestartQuestionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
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
    return FALSE;
}
}  // namespace

int AskRestartQuestion() {
    return static_cast<int>(DialogBoxParamA(g_runState.instance,
                                            MAKEINTRESOURCEA(IDD_RESTART_QUESTION),
                                            g_runState.frameDialog, RestartQuestionProc, 0));
}
