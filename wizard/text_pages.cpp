/*
 * Two dialog procedures that pass every message except WM_INITDIALOG to PageDefaultProc. On
 * WM_INITDIALOG they run the default handling first, set the page texts with Back, Next and Cancel
 * enabled, and focus Next. The Information page can also take Next's caption from its message
 * section.
 */
#include "wizard/text_pages.h"

#include "package/message_ids.h"
#include "package/variant_texts.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {

enum InformationText : uint32_t { kInformationNextCaption = 3 };

void FocusNext() {
    if (g_wizard.nextButton) SetFocus(g_wizard.nextButton);
}

}  // namespace

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return PageDefaultProc(page, message, wParam, lParam);
    PageDefaultProc(page, message, wParam, lParam);
    InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
    FocusNext();
    // Returning FALSE tells the dialog manager that focus is already set, so it does not move
    // focus to the first control.
    return FALSE;
}

INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return PageDefaultProc(page, message, wParam, lParam);
    PageDefaultProc(page, message, wParam, lParam);
    InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
    // A package may name the way on, such as "I have read this".
    const char* caption = LookupMessage(kSectionInformation, kInformationNextCaption);
    // An empty caption leaves Next with its usual text.
    if (caption[0] && g_wizard.nextButton) SetWindowTextA(g_wizard.nextButton, caption);
    FocusNext();
    return FALSE;
}
