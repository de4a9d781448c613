#include "wizard/run_wizard.h"

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/complete_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/run_installation.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "wizard/bands_for_page.h"
#include "wizard/message_pump.h"
#include "wizard/navigation.h"
#include "wizard/page_default.h"
#include "wizard/page_procedures.h"
#include "wizard/wizard_state.h"

namespace {

// The sequence entry at `index`; the end beyond the record's room for it.
int SequenceEntry(int index) {
    if (index < 0 || index >= static_cast<int>(variant_layout::pageSequenceCapacity))
        return kPageSequenceEnd;
    return VariantPageSequence(g_package.currentTexts)[index];
}

uint32_t WizardFlags() { return VariantWizardFlags(g_package.currentTexts); }

// The last step of the file loop has run: the completion, then the End page.
// A sequence without an End page goes on to what follows the page that
// installed, rather than leaving it with nothing to press but Cancel.
void FinishInstallation() {
    CompleteInstallation();
    if (g_runState.preview) return;
    if (!GoToPageType(kPageEnd)) g_wizard.pageResult = kPageResultNext;
}

// Installs everything before the End page when the sequence has no Progress
// page. The buttons are off meanwhile: nothing they could do applies.
void InstallWithoutProgressPage() {
    SetNavigationState(0);
    RunInstallation();
}

}  // namespace

int RunPage(DLGPROC procedure) {
    ShowBandsForPage(CurrentPageRecord());
    g_wizard.pageResult = kPageResultRunning;
    HWND page = CreateDialogParamA(g_runState.instance, MAKEINTRESOURCEA(112),
                                   g_runState.frameDialog, procedure, 0);
    if (!page) return kPageResultExit;
    while (g_wizard.pageResult == kPageResultRunning) {
        PumpMessages(!g_engine.installRunning);
        if (g_wizard.pageResult != kPageResultRunning) break;
        if (g_engine.installRunning && !InstallStep() && g_engine.installRunning)
            FinishInstallation();
    }
    // Leaving the page (the program being closed, Exit confirmed where Cancel
    // is locked) while files are still being installed ends that installation
    // as cancelled: it never completes behind the user's back.
    AbandonInstallation();
    DestroyWindow(page);
    return g_wizard.pageResult;
}

bool GoToPageType(int pageType) {
    for (int i = 0; SequenceEntry(i) != kPageSequenceEnd; ++i) {
        if (SequenceEntry(i) != pageType) continue;
        g_wizard.sequenceIndex = i - 1;
        g_wizard.pageResult = kPageResultNext;
        return true;
    }
    return false;
}

void RunWizard() {
    WizardState& wizard = g_wizard;
    const bool preview = g_package.previewPageType != kNoPreviewPage;
    int step = 1;   // the direction of travel, for passing over pages that cannot be shown
    int left = -1;  // the page type just left
    for (;;) {
        const int type = preview ? g_package.previewPageType : SequenceEntry(wizard.sequenceIndex);
        if (type == kPageSequenceEnd) break;
        DLGPROC procedure = PageProcedure(type);
        if (!procedure || !ConfigPage(g_package.config, static_cast<uint32_t>(type))) {
            // A page this package or runtime cannot show is passed over in
            // the direction of travel; at the start, travel turns forwards.
            if (preview) break;
            if (wizard.sequenceIndex == 0) step = 1;
            wizard.sequenceIndex += step;
            continue;
        }
        wizard.currentPageType = type;
        const int result = RunPage(procedure);
        if (preview) break;
        left = type;
        if (result == kPageResultExit) break;
        if (result == kPageResultBack) {
            step = -1;
            if (wizard.sequenceIndex > 0) --wizard.sequenceIndex;
            continue;
        }
        if (result != kPageResultNext) continue;
        step = 1;
        const int next = SequenceEntry(++wizard.sequenceIndex);
        if (next != kPageEnd) continue;
        if (left != kPageProgress && (WizardFlags() & kNoProgressPageBeforeEnd) &&
            g_engine.errorState == kErrorNone)
            InstallWithoutProgressPage();
        if (wizard.pageResult == kPageResultExit) break;  // the program is being closed
        if ((WizardFlags() & kSkipEndPageOnSuccess) && g_engine.errorState == kErrorNone) break;
    }
    wizard.currentPageType = kWizardFinished;
}
