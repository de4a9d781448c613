/*
 * Holds what page procedures share: which page record is current, the frame layout read from the
 * configuration and scaled to the display, and PageDefaultProc, which builds a page on
 * WM_INITDIALOG, answers its colour messages with brushes kept in the wizard state, and frees them
 * on WM_NCDESTROY.
 */
#include "wizard/page_default.h"

#include "base/run_state.h"
#include "package/setup_package.h"
#include "wizard/colour_rules.h"
#include "wizard/display_scale.h"
#include "wizard/markup_text.h"
#include "wizard/page_controls.h"
#include "wizard/window_ids.h"
#include "wizard/wizard_state.h"

const WizardPage* CurrentPageRecord() {
    // A negative page type means no page record.
    if (g_wizard.currentPageType < 0) return nullptr;
    return ConfigPage(g_package.config, static_cast<uint32_t>(g_wizard.currentPageType));
}

namespace {

int32_t ScaledConfigValue(uint32_t field) {
    return ScaleToDisplay(ConfigI32(g_package.config, field));
}

int32_t ScaledPageValue(const WizardPage* page, uint32_t field) {
    return page ? ScaleToDisplay(PageValue(page, field)) : 0;
}

}  // namespace

int32_t FrameClientWidth() { return ScaledConfigValue(config_layout::clientWidth); }
int32_t FrameClientHeight() { return ScaledConfigValue(config_layout::clientHeight); }
int32_t ButtonBarHeight() { return ScaledConfigValue(config_layout::barHeight); }
int32_t PageSideWidth(const WizardPage* page) { return ScaledPageValue(page, page_layout::sideWidth); }
int32_t PageHeaderHeight(const WizardPage* page) {
    return ScaledPageValue(page, page_layout::headerHeight);
}

namespace {

BOOL InitialisePage(HWND page, const WizardPage* record) {
    g_wizard.currentPage = page;
    SetWindowLongPtrA(page, GWLP_ID, kPageWindowId);
    // With no record the page keeps its default colours and gets no controls and no placement.
    if (!record) return TRUE;
    const int32_t colour = PageValue(record, page_layout::pageColour);
    const int32_t box = PageValue(record, page_layout::boxColour);
    ReplaceBrush(&g_wizard.pageBrush, colour, COLOR_BTNFACE);
    ReplaceBrush(&g_wizard.boxBrush, box, COLOR_WINDOW);
    if (PageControlCount(record))
        CreatePageControls(page, PageControlCount(record), PageControls(record), colour, box);
    const int32_t side = PageSideWidth(record);
    const int32_t header = PageHeaderHeight(record);
    // The page sits right of the side panel and below the header band: with a client of 500 by
    // 360, a bar of 40, side 160 and header 60, it lands at (160, 60) sized 340 by 260.
    SetWindowPos(page, nullptr, side, header, FrameClientWidth() - side,
                 FrameClientHeight() - ButtonBarHeight() - header, SWP_NOZORDER);
    return TRUE;
}

}  // namespace

INT_PTR PageDefaultProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    const WizardPage* record = CurrentPageRecord();
    if (message == WM_INITDIALOG) return InitialisePage(page, record);
    if (record && IsControlColourMessage(message))
        return AnswerColour(wParam, PageValue(record, page_layout::textColour),
                            PageValue(record, page_layout::pageColour), g_wizard.pageBrush);
    // Edit controls are coloured like boxes, with the box colour and brush.
    if (record && message == WM_CTLCOLOREDIT)
        return AnswerColour(wParam, PageValue(record, page_layout::textColour),
                            PageValue(record, page_layout::boxColour), g_wizard.boxBrush);
    if (message == WM_NCDESTROY) {
        DeleteBrush(&g_wizard.pageBrush);
        DeleteBrush(&g_wizard.boxBrush);
        // Only a page still recorded as current is cleared, so a later page's handle is not lost.
        if (g_wizard.currentPage == page) g_wizard.currentPage = nullptr;
        return 0;
    }
    return HandleRichTextNotify(page, message, wParam, lParam);
}
