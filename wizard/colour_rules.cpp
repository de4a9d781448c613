/*
 * Keeps the brush and colour answers of the bands and the page in one place. ReplaceBrush always
 * deletes the old brush through DeleteBrush before it makes a new one, and AnswerColour hands out
 * whichever brush the caller owns.
 */
#include "wizard/colour_rules.h"

#include "package/record_layout.h"

void DeleteBrush(HBRUSH__** brush) {
    if (*brush) DeleteObject(*brush);
    *brush = nullptr;
}

void ReplaceBrush(HBRUSH__** brush, int32_t colour, int systemColour) {
    DeleteBrush(brush);
    if (colour != kSystemColour)
        *brush = CreateSolidBrush(static_cast<COLORREF>(colour));
    else if (systemColour >= 0)
        *brush = CreateSolidBrush(GetSysColor(systemColour));
}

bool IsControlColourMessage(UINT message) {
    return message == WM_CTLCOLORMSGBOX || message == WM_CTLCOLORBTN || message == WM_CTLCOLORDLG ||
           message == WM_CTLCOLORSTATIC;
}

INT_PTR AnswerColour(WPARAM dc, int32_t textColour, int32_t background, HBRUSH brush) {
    // Returning 0 leaves the control to the dialog's default colours.
    if (textColour == kSystemColour && background == kSystemColour) return 0;
    HDC context = reinterpret_cast<HDC>(dc);
    if (textColour != kSystemColour) SetTextColor(context, static_cast<COLORREF>(textColour));
    if (background != kSystemColour) SetBkColor(context, static_cast<COLORREF>(background));
    return reinterpret_cast<INT_PTR>(brush);
}
