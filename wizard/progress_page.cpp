#include "wizard/progress_page.h"

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/pre_install_checks.h"
#include "package/message_ids.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "wizard/installer_message.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/progress_display.h"
#include "wizard/window_ids.h"
#include "wizard/wizard_state.h"

namespace {

BOOL InitialisePage(HWND page, LPARAM lParam) {
    PageDefaultProc(page, WM_INITDIALOG, 0, lParam);
    InitPageTexts(page, kNavCancel);
    ProgressInit(page);
    SetButtonCaption(kBarButtonCancel, kButtonCancel);
    if (g_wizard.cancelButton) SetFocus(g_wizard.cancelButton);
    if (g_runState.preview) return FALSE;  // a preview installs nothing
    // The check of the package's digest reads the whole setup program: the
    // page is shown first, so that its bar and Cancel are there meanwhile.
    if (g_package.packageDigest.length) {
        ShowWindow(page, SW_SHOW);
        UpdateWindow(page);
    }
    // From here the page engine steps the file loop. When the checks fail the
    // wizard moves on at once, to the end page that reports why; a cancel
    // during the check has already chosen where the wizard goes.
    if (!BeginInstallation()) {
        if (!g_runState.cancelRequested) g_wizard.pageResult = kPageResultNext;
    } else if (g_engine.downloadPending) {
        HWND subtitle = GetDlgItem(g_wizard.headerBand, kIdPageSubtitle);
        if (subtitle)
            SetMarkupText(subtitle, LookupMessage(kSectionProgress, kProgressDownloadSubtitle));
        HWND text = GetDlgItem(page, kIdFirstBodyText + 1);
        if (text) SetMarkupText(text, LookupMessage(kSectionProgress, kProgressDownloadText));
    }
    return TRUE;
}

// Cancel while the files are being installed asks first, then asks the
// installation to stop, which counts as cancelled; the page loop, which owns
// it, ends it before the page goes (also when Cancel comes during a read).
// Once a file that locks Cancel is installed, the button bar's own question
// applies instead.
INT_PTR Cancel(HWND page) {
    if (ConfirmThenInform(kTextCancelInstalling, kErrorCancelled, true)) {
        g_wizard.pageResult = kPageResultExit;
        RequestCancel();
        g_wizard.cancelled = true;
    }
    return StayOnPage(page);
}

}  // namespace

INT_PTR CALLBACK ProgressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return InitialisePage(page, lParam);
    if (message == WM_DESTROY) ProgressEnd();
    if (message == WM_COMMAND && LOWORD(wParam) == kIdCancel && !g_runState.preview &&
        !g_engine.cancelLocked)
        return Cancel(page);
    return PageDefaultProc(page, message, wParam, lParam);
}
