/*
 * Builds the End page from the engine's outcome. InitialisePage first settles the restart state
 * and hides the optional controls. It then looks for file entries that failed, which can turn a
 * success into a failure. With no error it offers the documents button and the run box and,
 * outside preview, runs launch stage 2. Otherwise ShowFailure enlarges the report control and
 * fills it with the cancellation text or a reason from BuildReason. Next and Cancel end the
 * wizard, the documents button runs launch stage 4, and the run box's state goes to
 * g_runState.launchChecked.
 */
#include "wizard/end_page.h"

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/launch_stage.h"
#include "engine/message_text.h"
#include "package/decompress_frame.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/system_error_text.h"
#include "wizard/failure_text.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/page_default.h"
#include "wizard/page_texts.h"
#include "wizard/wizard_state.h"

namespace {

enum EndControl : int {
    kIdReport = 1000,
    kIdSecondText = 1001,
    kIdThirdText = 1002,
    kIdFourthText = 1003,
    kIdDocumentsButton = 1014,
    kIdRunCheckBox = 1015,
};
enum EndPageText : uint32_t {
    kEndSecondText = 3,
    kEndShortText = 4,
    kEndFailureReport = 5,
    kEndDocumentsCaption = 6,
    kEndRunCaption = 7,
    kEndRestartNeeded = 9,
};
const uint32_t kReasonCapacity = 1024;

void SetPlainText(HWND page, int id, const char* text) { SetDlgItemTextA(page, id, text); }

// A file that could neither be replaced nor scheduled for the restart makes
// the installation a failure, even if the file loop went on.
void RecordUnreplacedFile() {
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        // Only the first failed entry is reported. Its destination is resolved so that the error
        // names the path the file would have been written to.
        if (EntryKindStatus(entry) != kStatusFailed) continue;
        ResolveDestination(entry);
        SetInstallError(kErrorAccessDenied, g_engine.destinationPath);
        return;
    }
}

void BuildReason(char* reason) {
    const char* file = g_engine.errorDetail;
    const int state = g_engine.errorState;
    reason[0] = 0;
    if (state == kErrorSystem) {
        // A system error shows the file, cut to 259 characters, followed by the system's own text
        // for the stored code, appended within the 1024-byte buffer.
        wsprintfA(reason, "%.259s: ", file);
        AppendSystemErrorText(reason, kReasonCapacity, g_engine.systemErrorCode);
        return;
    }
    // Only invalid data puts the file name in front. Other errors carry it, if at all, through the
    // %s in their own message.
    if (state == kErrorInvalidData && file[0]) wsprintfA(reason, "%.259s: ", file);
    const int used = lstrlenA(reason);
    FormatWithFileName(reason + used, kReasonCapacity - used, static_cast<uint32_t>(state));
    if (state == kErrorInvalidData && LastDecompressionError) {
        const int total = lstrlenA(reason);
        // The hexadecimal code is added only when more than 16 bytes are left: " (error 002A)"
        // takes 13 characters plus the terminator.
        if (kReasonCapacity - total > 16)
            wsprintfA(reason + total, " (error %4.4X)", LastDecompressionError);
    }
}

// Control 1000 takes the room of 1000 to 1002 and the whole report.
void ShowFailure(HWND page) {
    HWND report = GetDlgItem(page, kIdReport);
    HWND third = GetDlgItem(page, kIdThirdText);
    // The report keeps its position and width and grows down to the bottom of control 1002. Window
    // rectangles come in screen coordinates, so both are mapped onto the page first.
    if (report && third) {
        RECT top, bottom;
        GetWindowRect(report, &top);
        GetWindowRect(third, &bottom);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&top), 2);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&bottom), 2);
        SetWindowPos(report, nullptr, 0, 0, top.right - top.left, bottom.bottom - top.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    ShowWindow(GetDlgItem(page, kIdSecondText), SW_HIDE);
    ShowWindow(third, SW_HIDE);
    // The heading must not announce a success: a package without the failure
    // subtitle shows none.
    if (HWND subtitle = GetDlgItem(g_wizard.headerBand, kIdPageSubtitle))
        SetMarkupText(subtitle, LookupMessage(kSectionEnd, kEndFailureSubtitle));
    if (g_engine.errorState == kErrorCancelled) {
        SetMarkupText(report, LookupMessage(kSectionGeneral, kErrorCancelled));
    } else {
        char reason[kReasonCapacity];
        BuildReason(reason);
        if (char* text = FormatWithPath({kSectionEnd, kEndFailureReport}, reason)) {
            SetMarkupText(report, text);
            FreeBlock(text);
        }
    }
    g_wizard.cancelled = true;  // the installation did not complete
}

RECT PlaceOnPage(HWND page, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// After a success: the documents button and the run-at-end box, each when the
// variant offers it and has its caption. A box without the button above it
// and without a second text moves up into the button's place, and the short
// closing text takes the room the longer one had.
void OfferDocumentsAndPrograms(HWND page) {
    const uint16_t flags = VariantFlags(g_package.currentTexts);
    HWND button = GetDlgItem(page, kIdDocumentsButton);
    HWND box = GetDlgItem(page, kIdRunCheckBox);
    const char* documents = LookupMessage(kSectionEnd, kEndDocumentsCaption);
    bool buttonShown = false;
    if ((flags & kDocumentationButton) && documents[0] && button) {
        SetWindowTextA(button, documents);
        ShowWindow(button, SW_SHOW);
        buttonShown = true;
    }
    const char* run = LookupMessage(kSectionEnd, kEndRunCaption);
    // The run box is offered only when no restart is pending, which InitialisePage settles before
    // it calls this.
    if (g_runState.restartState != kNoRestart || !(flags & kLaunchCheckBox) || !run[0] || !box)
        return;
    SetWindowTextA(box, run);
    ShowWindow(box, SW_SHOW);
    if (buttonShown || LookupMessage(kSectionEnd, kEndSecondText)[0]) return;
    if (button) {
        const RECT from = PlaceOnPage(page, button);
        const RECT at = PlaceOnPage(page, box);
        // Only the top is taken from the button; the box keeps its own left edge and size.
        SetWindowPos(box, nullptr, at.left, from.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (HWND second = GetDlgItem(page, kIdSecondText))
        SetMarkupText(second, LookupMessage(kSectionEnd, kEndShortText));
    SetPlainText(page, kIdThirdText, "");
}

BOOL InitialisePage(HWND page, LPARAM lParam) {
    RunState& run = g_runState;
    // The order matters here. A restart-needed text in the package marks a restart, but any
    // installation error then clears it, so a failed run asks for no restart.
    if (LookupMessage(kSectionEnd, kEndRestartNeeded)[0]) run.restartState = kRestartNeeded;
    if (g_engine.errorState != kErrorNone) run.restartState = kNoRestart;
    PageDefaultProc(page, WM_INITDIALOG, 0, lParam);
    InitPageTexts(page, kNavCancel | kNavCancelWithoutQuestion);
    SetPlainText(page, kIdFourthText, "");
    // Both optional controls start hidden, and OfferDocumentsAndPrograms shows only those the
    // variant asks for.
    ShowWindow(GetDlgItem(page, kIdDocumentsButton), SW_HIDE);
    ShowWindow(GetDlgItem(page, kIdRunCheckBox), SW_HIDE);
    CheckDlgButton(page, kIdRunCheckBox, run.launchChecked ? BST_CHECKED : BST_UNCHECKED);
    // This runs before the second error check, so an unreplaced file sends the page down the
    // failure branch.
    if (g_engine.errorState == kErrorNone) RecordUnreplacedFile();
    if (g_engine.errorState == kErrorNone) {
        OfferDocumentsAndPrograms(page);
        if (!run.preview) RunLaunchStage(2, kLaunchAll, true);
    } else {
        ShowFailure(page);
    }
    if (g_wizard.cancelButton) SetFocus(g_wizard.cancelButton);
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK EndPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return InitialisePage(page, lParam);
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case kIdNext:
        // Next and Cancel both set the exit result directly, so leaving the End page asks no
        // question.
        case kIdCancel: g_wizard.pageResult = kPageResultExit; return StayOnPage(page);
        case kIdDocumentsButton:
            if (!g_runState.preview) RunLaunchStage(4, kLaunchDocumentsOnly, true);
            return StayOnPage(page);
        case kIdRunCheckBox:
            // The state is stored on every click, so launchChecked always matches the box as the
            // user last left it.
            g_runState.launchChecked = IsDlgButtonChecked(page, kIdRunCheckBox) == BST_CHECKED;
            return StayOnPage(page);
        }
    }
    return PageDefaultProc(page, message, wParam, lParam);
}
