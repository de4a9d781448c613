/*
 * Pages set the button bar's enabled state and captions through these calls, and answer a command
 * with StayOnPage to keep the wizard where it is.
 */
#include "wizard/navigation.h"

#include "package/variant_texts.h"
#include "wizard/markup_text.h"
#include "wizard/wizard_state.h"

// The mask is stored before the bar is checked, so it is kept even while no button bar exists.
void SetNavigationState(unsigned mask) {
    g_wizard.navigationState = mask;
    HWND bar = g_wizard.buttonBar;
    if (!bar) return;
    EnableWindow(GetDlgItem(bar, kIdBack), (mask & kNavBack) != 0);
    EnableWindow(GetDlgItem(bar, kIdNext), (mask & kNavNext) != 0);
    EnableWindow(GetDlgItem(bar, kIdCancel), (mask & kNavCancel) != 0);
}

void SetButtonCaption(int button, uint32_t index) {
    int id;
    switch (button) {
    case kBarButtonBack: id = kIdBack; break;
    case kBarButtonNext: id = kIdNext; break;
    case kBarButtonCancel: id = kIdCancel; break;
    default: return;
    }
    if (g_wizard.buttonBar)
        SetMarkupText(GetDlgItem(g_wizard.buttonBar, id), LookupMessage(kSectionButtons, index));
}

INT_PTR StayOnPage(HWND page) {
    SetWindowLongPtrA(page, DWLP_MSGRESULT, 1);
    return TRUE;
}
