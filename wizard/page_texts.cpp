/*
 * Fills a page's texts from the package when it opens: captions first, then up to four body texts,
 * the three button captions, and last the navigation state adjusted for preview mode and the first
 * page.
 */
#include "wizard/page_texts.h"

#include "base/run_state.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "wizard/markup_text.h"
#include "wizard/navigation.h"
#include "wizard/wizard_state.h"

namespace {

const uint32_t kCaptionCapacity = 1024;

// The installer title stays in the main window's caption; the page title goes
// into the frame's caption (full screen) or after the installer title
// (windowed) where the variant asks for it.
void SetCaptions(uint32_t section) {
    const char* installerTitle = LookupMessage(kMsgInstallerTitle);
    SetMarkupText(g_runState.mainWindow, installerTitle);
    const char* pageTitle = LookupMessage(section, 0);
    // An empty page title leaves only the installer title in the main window's caption.
    if (!pageTitle[0]) return;
    const bool titleInCaption = (VariantWizardFlags(g_package.currentTexts) & kTitleInCaption) != 0;
    if (ConfigFlags(g_package.config) & kFullScreen) {
        SetMarkupText(g_runState.frameDialog, titleInCaption ? pageTitle : installerTitle);
    } else if (titleInCaption) {
        char caption[kCaptionCapacity];
        // Each title is cut to 500 characters, so the caption needs at most 500 + 3 + 500 + 1 =
        // 1004 of its 1024 bytes.
        wsprintfA(caption, "%.500s - %.500s", installerTitle, pageTitle);
        SetMarkupText(g_runState.mainWindow, caption);
    }
}

}  // namespace

void InitPageTexts(HWND page, unsigned mask) {
    g_wizard.currentPage = page;
    ClearLinks();
    const uint32_t section = static_cast<uint32_t>(g_wizard.currentPageType);
    SetCaptions(section);
    for (uint32_t i = 2; i <= 5; ++i) {
        // Message 2 goes to the first body text control, 3 to the next, up to 5; a control the
        // page lacks is skipped.
        HWND text = GetDlgItem(page, static_cast<int>(kIdFirstBodyText + i - 2));
        if (text) SetMarkupText(text, LookupMessage(section, i));
    }
    SetButtonCaption(kBarButtonBack, kButtonBack);
    SetButtonCaption(kBarButtonNext, kButtonNext);
    SetButtonCaption(kBarButtonCancel, kButtonExit);
    if (g_runState.preview) mask |= kNavCancelWithoutQuestion;
    if (g_wizard.sequenceIndex == 0) mask &= ~static_cast<unsigned>(kNavBack);
    SetNavigationState(mask);
}
