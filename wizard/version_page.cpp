/*
 * Lets the user pick a variant with radio buttons that have consecutive ids. On WM_INITDIALOG the
 * buttons get the variants' names and the current variant's button is checked. Each later click
 * makes the checked variant current and reloads the page texts.
 */
#include "wizard/version_page.h"

#include "base/run_state.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {

enum VersionControl : int { kIdFirstVariant = 1021, kIdLastVariant = 1036 };
// 1036 - 1021 + 1 = 16 buttons; variants beyond the sixteenth get none.
const int kOfferedVariants = kIdLastVariant - kIdFirstVariant + 1;

// With 3 variants this gives 3, so only ids 1021 to 1023 are named or read.
int OfferedCount() {
    return g_package.variantCount < kOfferedVariants ? g_package.variantCount : kOfferedVariants;
}

void NameButtons(HWND page) {
    for (int i = 0; i < OfferedCount(); ++i) {
        HWND button = GetDlgItem(page, kIdFirstVariant + i);
        const char* name =
            VariantString(g_package.variants[i].texts.data, variant_layout::variantName);
        // A missing or empty name keeps the button's text from the dialog template.
        if (button && name && name[0]) SetWindowTextA(button, name);
    }
}

void SwitchToChosenVariant(HWND page) {
    for (int i = 0; i < OfferedCount(); ++i) {
        if (IsDlgButtonChecked(page, kIdFirstVariant + i) != BST_CHECKED) continue;
        SelectVariant(i);
        // The texts are reloaded because they come from the variant that has just become current.
        InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
        return;
    }
}

}  // namespace

INT_PTR CALLBACK VersionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PageDefaultProc(page, message, wParam, lParam);
        InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
        NameButtons(page);
        // CheckRadioButton clears every other id from 1021 to 1036.
        CheckRadioButton(page, kIdFirstVariant, kIdLastVariant,
                         kIdFirstVariant + g_runState.currentVariant);
        if (g_wizard.nextButton) SetFocus(g_wizard.nextButton);
        return FALSE;
    }
    // The command is still passed on to PageDefaultProc after the switch.
    if (message == WM_COMMAND && LOWORD(wParam) >= kIdFirstVariant &&
        LOWORD(wParam) <= kIdLastVariant)
        SwitchToChosenVariant(page);
    return PageDefaultProc(page, message, wParam, lParam);
}
