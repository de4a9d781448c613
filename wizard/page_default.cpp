#include "wizard/page_default.h"

#include "base/run_state.h"
#include "package/setup_package.h"
#include "wizard/colour_rules.h"
#include "wizard/markup_text.h"
#include "wizard/page_controls.h"
#include "wizard/window_ids.h"
#include "wizard/wizard_state.h"

const WizardPage* CurrentPageRecord() {
    if (g_wizard.currentPageType < 0) return nullptr;
    return ConfigPage(g_package.config, static_cast<uint32_t>(g_wizard.currentPageType));
}

int32_t FrameClientWidth() { return ConfigI32(g_package.config, config_layout::clientWidth); }
int32_t FrameClientHeight() { return ConfigI32(g_package.config, config_layout::clientHeight); }
int32_t ButtonBarHeight() { return ConfigI32(g_package.config, config_layout::barHeight); }

namespace {

BOOL InitialisePage(HWND page, const WizardPage* record) {
    g_wizard.currentPage = page;
    SetWindowLongPtrA(page, GWLP_ID, kPageWindowId);
    if (!record) return TRUE;
    const int32_t colour = PageValue(record, page_layout::pageColour);
    const int32_t box = PageValue(record, page_layout::boxColour);
    ReplaceBrush(&g_wizard.pageBrush, colour, COLOR_BTNFACE);
    ReplaceBrush(&g_wizard.boxBrush, box, COLOR_WINDOW);
    if (PageControlCount(record))
        CreatePageControls(page, PageControlCount(record), PageControls(record), colour, box);
    const int32_t side = PageValue(record, page_layout::sideWidth);
    const int32_t header = PageValue(record, page_layout::headerHeight);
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
    if (record && message == WM_CTLCOLOREDIT)
        return AnswerColour(wParam, PageValue(record, page_layout::textColour),
                            PageValue(record, page_layout::boxColour), g_wizard.boxBrush);
    if (message == WM_NCDESTROY) {
        DeleteBrush(&g_wizard.pageBrush);
        DeleteBrush(&g_wizard.boxBrush);
        if (g_wizard.currentPage == page) g_wizard.currentPage = nullptr;
        return 0;
    }
    return HandleRichTextNotify(page, message, wParam, lParam);
}
