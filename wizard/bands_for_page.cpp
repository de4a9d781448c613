/*
 * Lays out the header band and the side panel for the page about to be shown. ShowBandsForPage
 * reads the side width once and passes it to both helpers, so the header starts where the side
 * panel ends. Each helper first drops its band's old brush from g_wizard, then either hides the
 * band or makes a new brush from the page's colour and places and shows it. Visible bands are then
 * invalidated so that they repaint with the new brushes.
 */
#include "wizard/bands_for_page.h"

#include <windows.h>

#include "package/variant_texts.h"
#include "wizard/colour_rules.h"
#include "wizard/markup_text.h"
#include "wizard/page_controls.h"
#include "wizard/page_default.h"
#include "wizard/wizard_state.h"

namespace {

const int kTitleCapacity = 1024;

void SetTitles(HWND band) {
    const uint32_t section = static_cast<uint32_t>(g_wizard.currentPageType);
    const char* title = LookupMessage(section, 0);
    char bold[kTitleCapacity];
    // A title that starts with '<' is taken to carry its own markup. Any other title is wrapped in
    // bold tags and cut to 1000 characters, so the 7 tag characters and the terminator still fit
    // the 1024-byte buffer.
    if (title[0] != '<') {
        wsprintfA(bold, "<b>%.1000s</b>", title);
        title = bold;
    }
    SetMarkupText(GetDlgItem(band, kIdPageTitle), title);
    SetMarkupText(GetDlgItem(band, kIdPageSubtitle), LookupMessage(section, 1));
}

void ShowHeader(HWND band, const WizardPage* page, int32_t side) {
    DeleteBrush(&g_wizard.headerBrush);
    ClearChildren(band);
    const int32_t height = PageHeaderHeight(page);
    if (height == 0) {
        ShowWindow(band, SW_HIDE);
        return;
    }
    const int32_t colour = PageValue(page, page_layout::headerColour);
    ReplaceBrush(&g_wizard.headerBrush, colour, COLOR_BTNFACE);
    if (HeaderControlCount(page))
        CreatePageControls(band, HeaderControlCount(page), HeaderControls(page), colour,
                           kSystemColour);
    SetTitles(band);
    // The header sits to the right of the side panel: with a side width of 150 and a frame client
    // width of 600, the band is placed at x 150 and is 450 wide.
    SetWindowPos(band, nullptr, side, 0, FrameClientWidth() - side, height, SWP_NOZORDER);
    ShowWindow(band, SW_SHOW);
    UpdateWindow(band);
}

void ShowSide(HWND panel, const WizardPage* page, int32_t side) {
    DeleteBrush(&g_wizard.sideBrush);
    if (side == 0) {
        ShowWindow(panel, SW_HIDE);
        return;
    }
    ReplaceBrush(&g_wizard.sideBrush, PageValue(page, page_layout::sideColour), COLOR_BTNFACE);
    SetWindowPos(panel, nullptr, 0, 0, side, FrameClientHeight() - ButtonBarHeight(), SWP_NOZORDER);
    ShowWindow(panel, SW_SHOW);
    UpdateWindow(panel);
}

}  // namespace

void ShowBandsForPage(const WizardPage* page) {
    const int32_t side = PageSideWidth(page);
    if (g_wizard.headerBand) ShowHeader(g_wizard.headerBand, page, side);
    if (g_wizard.sidePanel) ShowSide(g_wizard.sidePanel, page, side);
    HWND bands[] = {g_wizard.headerBand, g_wizard.sidePanel};
    for (HWND band : bands)
        if (band && IsWindowVisible(band)) InvalidateRect(band, nullptr, TRUE);
}
