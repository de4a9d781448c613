/*
 * Runs the Confirmation page. On WM_INITDIALOG the default page handling sets up first; then the
 * summary is filled with the install folder, and Next is renamed to the Start caption and focused.
 * A Next command is held on the page when read-only files were found and the user answers No to
 * overwriting them. All other messages go to PageDefaultProc.
 */
#include "wizard/confirmation_page.h"

#include "base/memory.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "package/variant_texts.h"
#include "wizard/installer_message.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {

enum ConfirmationText : uint32_t { kConfirmationSummary = 3 };
const int kIdSummary = 1001;

// The summary names the folder without any trailing backslash, a drive
// root's included ("C:").
void ShowSummary(HWND page) {
    HWND summary = GetDlgItem(page, kIdSummary);
    if (!summary || !g_runState.installFolder) return;
    char folder[kPathCapacity];
    CopyPath(folder, g_runState.installFolder);
    const int length = lstrlenA(folder);
    // Only one trailing backslash is removed, so "C:\" becomes "C:". The length check leaves an
    // empty folder alone.
    if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = 0;
    char* text = FormatWithPath({kSectionConfirmation, kConfirmationSummary}, folder);
    if (!text) return;  // the plain message stays
    SetMarkupText(summary, text);
    FreeBlock(text);
}

// Read-only files that the installation would overwrite are asked about once
// more before it starts.
bool MayStart() {
    if (!g_engine.writeProtectedFound) return true;
    const char* question = LookupMessage(kSectionGeneral, kTextOverwriteWriteProtected);
    // An empty question in the package means nothing is asked, and the installation may start.
    if (!question[0]) return true;
    return ShowInstallerMessage(question, kBoxYesNo | kBoxIconQuestion) != IDNO;
}

}  // namespace

INT_PTR CALLBACK ConfirmationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        PageDefaultProc(page, message, wParam, lParam);
        InitPageTexts(page, kNavBack | kNavNext | kNavCancel);
        ShowSummary(page);
        SetButtonCaption(kBarButtonNext, kButtonStart);
        if (g_wizard.nextButton) SetFocus(g_wizard.nextButton);
        // FALSE because focus has already been set to Next; returning TRUE would let the dialog
        // manager move it.
        return FALSE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kIdNext && !MayStart()) return StayOnPage(page);
    return PageDefaultProc(page, message, wParam, lParam);
}
