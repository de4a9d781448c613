/*
 * Builds a page's or band's child windows from package control records, choosing each window class
 * by the record's kind and scaling positions to the display. Rich text controls are then
 * subclassed by RichTextProc, which finds the previous window procedure in the control's user
 * data, and get their background, link detection and event mask. That event mask doubles as the
 * mark of a display text, which IsDisplayText reads back to refuse the focus.
 */
#include "wizard/page_controls.h"

#include <richedit.h>

#include "base/run_state.h"
#include "wizard/display_scale.h"
#include "wizard/wizard_state.h"

namespace {

const char* ControlClass(uint16_t kind) {
    switch (kind) {
    case kControlStatic: return "STATIC";
    case kControlEdit: return "EDIT";
    case kControlPushButton:
    case kControlCheckBox:
    case kControlRadioButton:
    case kControlGroupBox: return "BUTTON";
    case kControlProgressBar: return "msctls_progress32";
    // The version-2 rich edit class is used when the run state records it as available, else the
    // first version's.
    case kControlRichText: return g_runState.richEdit20 ? "RichEdit20A" : "RICHEDIT";
    default: return nullptr;
    }
}

bool IsDisplayText(HWND control) {
    return (SendMessageA(control, EM_GETEVENTMASK, 0, 0) & ENM_SELCHANGE) != 0;
}

// Display texts never take the focus, and never look greyed when disabled:
// they are painted as if enabled.
LRESULT CALLBACK RichTextProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_USERDATA));
    // A message arriving before PrepareRichText has stored the previous procedure gets 0.
    if (!previous) return 0;
    if (message == WM_SETFOCUS && IsDisplayText(control)) return 0;
    // The window is enabled only for the previous procedure's painting, so it draws in normal
    // colours; validating afterwards leaves nothing from the toggling due for another paint.
    if ((message == WM_PAINT || message == WM_ERASEBKGND) && !IsWindowEnabled(control)) {
        EnableWindow(control, TRUE);
        LRESULT result = CallWindowProcA(previous, control, message, wParam, lParam);
        EnableWindow(control, FALSE);
        if (message == WM_PAINT) ValidateRect(control, nullptr);
        return result;
    }
    return CallWindowProcA(previous, control, message, wParam, lParam);
}

void PrepareRichText(HWND control, bool isBox, int32_t background, int32_t box) {
    // The replaced procedure goes into GWLP_USERDATA for RichTextProc; a display text gets the
    // page background (button face for -1), while a box keeps the control's own background unless
    // a box colour is given.
    LONG_PTR previous =
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RichTextProc));
    SetWindowLongPtrA(control, GWLP_USERDATA, previous);
    if (!isBox) {
        COLORREF colour = background == kSystemColour ? GetSysColor(COLOR_BTNFACE)
                                                      : static_cast<COLORREF>(background);
        SendMessageA(control, EM_SETBKGNDCOLOR, 0, colour);
    } else if (box != kSystemColour) {
        SendMessageA(control, EM_SETBKGNDCOLOR, 0, static_cast<COLORREF>(box));
    }
    DWORD mask = 0;
    // Link notifications and automatic URL detection are asked for only from the version-2
    // control.
    if (g_runState.richEdit20) {
        SendMessageA(control, EM_AUTOURLDETECT, TRUE, 0);
        mask = ENM_LINK;
    }
    // The selection-change bit is what marks a display text.
    if (!isBox) mask |= ENM_SELCHANGE;
    SendMessageA(control, EM_SETEVENTMASK, 0, mask);
}

int ScaledControlValue(const PageControl* record, uint32_t field) {
    return ScaleToDisplay(static_cast<int32_t>(ControlValue(record, field)));
}

}  // namespace

void CreatePageControls(HWND parent, uint32_t count, const PageControl* records, int32_t background,
                        int32_t box) {
    const PageControl* record = records;
    for (uint32_t i = 0; i < count; ++i, record = NextControl(record)) {
        const uint16_t kind = ControlKindOf(record);
        const char* windowClass = ControlClass(kind);
        if (!windowClass) continue;
        const int left = ScaledControlValue(record, control_layout::left);
        const int top = ScaledControlValue(record, control_layout::top);
        const int right = ScaledControlValue(record, control_layout::right);
        const int bottom = ScaledControlValue(record, control_layout::bottom);
        // Positions are scaled before the size is taken: scaled left 10 and right 110 give a width
        // of 100. The record's id becomes the child window id through the menu argument.
        HWND control = CreateWindowExA(
            ControlValue(record, control_layout::exStyle), windowClass, "",
            ControlValue(record, control_layout::style), left, top, right - left, bottom - top,
            parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ControlId(record))),
            g_runState.instance, nullptr);
        if (!control) continue;
        if (g_wizard.font)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_wizard.font), FALSE);
        if (kind == kControlRichText)
            PrepareRichText(control,
                            (ControlValue(record, control_layout::flags) & kControlIsBox) != 0,
                            background, box);
    }
}

void ClearChildren(HWND window) {
    if (!window) return;
    // Destroying a child changes the list being walked: take the first one
    // again each time (and stop should one refuse to go).
    HWND child;
    while ((child = GetWindow(window, GW_CHILD)) != nullptr && DestroyWindow(child)) {}
}
