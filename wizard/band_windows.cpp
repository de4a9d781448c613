/*
 * Header band and side panel share one dialog procedure. It records the window in g_wizard and
 * hides it at WM_INITDIALOG, paints from the current page record, and answers control-colour
 * messages with the page's colours and the band's brush. At WM_NCDESTROY it hands the brush to
 * DeleteBrush and clears the handle; every message also goes on to the rich-text notify handler.
 */
#include "wizard/band_windows.h"

#include "wizard/band_painting.h"
#include "wizard/colour_rules.h"
#include "wizard/markup_text.h"
#include "wizard/page_default.h"
#include "wizard/window_ids.h"
#include "wizard/wizard_state.h"

namespace {

enum Band { kHeader, kSide };

INT_PTR Paint(HWND band, Band which) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(band, &paint);
    RECT client;
    GetClientRect(band, &client);
    // With no current page nothing is drawn, but BeginPaint and EndPaint still mark the area
    // painted.
    if (const WizardPage* page = CurrentPageRecord()) {
        if (which == kHeader)
            PaintHeaderBand(dc, client, page);
        else
            PaintSidePanel(dc, client, page);
    }
    EndPaint(band, &paint);
    return TRUE;
}

INT_PTR AnswerBandColour(Band which, WPARAM dc) {
    const WizardPage* page = CurrentPageRecord();
    if (!page) return 0;
    if (which == kHeader)
        return AnswerColour(dc, PageValue(page, page_layout::headerTextColour),
                            PageValue(page, page_layout::headerColour), g_wizard.headerBrush);
    // Side panel text always takes the system colour; only its background comes from the page.
    return AnswerColour(dc, kSystemColour, PageValue(page, page_layout::sideColour),
                        g_wizard.sideBrush);
}

INT_PTR BandProc(Band which, HWND band, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND__** handle = which == kHeader ? &g_wizard.headerBand : &g_wizard.sidePanel;
    HBRUSH__** brush = which == kHeader ? &g_wizard.headerBrush : &g_wizard.sideBrush;
    if (message == WM_INITDIALOG) {
        *handle = band;
        SetWindowLongPtrA(band, GWLP_ID,
                          which == kHeader ? kHeaderBandWindowId : kSidePanelWindowId);
        ShowWindow(band, SW_HIDE);  // shown by the page that asks for it
        return TRUE;
    }
    if (message == WM_PAINT) return Paint(band, which);
    if (IsControlColourMessage(message)) return AnswerBandColour(which, wParam);
    if (message == WM_NCDESTROY) {
        DeleteBrush(brush);
        // Cleared only while it still names this window, so a handle stored by a newer band is
        // kept.
        if (*handle == band) *handle = nullptr;
    }
    return HandleRichTextNotify(band, message, wParam, lParam);
}

}  // namespace

INT_PTR CALLBACK HeaderBandProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam) {
    return BandProc(kHeader, band, message, wParam, lParam);
}

INT_PTR CALLBACK SidePanelProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam) {
    return BandProc(kSide, band, message, wParam, lParam);
}
