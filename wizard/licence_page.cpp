/*
 * Runs the licence page's dialog, where the agree and do-not-agree radio buttons switch the Next
 * button directly.
 */
#include "wizard/licence_page.h"

#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {
enum LicenceControl : int { kIdAgree = 1002, kIdDoNotAgree = 1003 };
}  // namespace

INT_PTR CALLBACK LicencePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PageDefaultProc(page, message, wParam, lParam);
        // Only Back and Cancel are given, so Next starts off.
        InitPageTexts(page, kNavBack | kNavCancel);
        // Every initialisation selects "do not agree", even after an earlier agreement.
        CheckRadioButton(page, kIdAgree, kIdDoNotAgree, kIdDoNotAgree);
        if (g_wizard.cancelButton) SetFocus(g_wizard.cancelButton);
        // FALSE keeps the dialog manager from moving the focus set just above.
        return FALSE;
    }
    if (message == WM_COMMAND) {
        // The choice switches the button itself; the recorded navigation state
        // stays as the page began.
        const int id = LOWORD(wParam);
        if (id == kIdAgree || id == kIdDoNotAgree) {
            if (g_wizard.nextButton) EnableWindow(g_wizard.nextButton, id == kIdAgree);
            return FALSE;
        }
    }
    return PageDefaultProc(page, message, wParam, lParam);
}
