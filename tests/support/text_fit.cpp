#include "tests/support/text_fit.h"

#include <richedit.h>
#include <stdio.h>

#include "tests/support/ui_driver.h"

namespace ui {

namespace {

// The room a push button's frame and focus rectangle take, and the gap
// between a check mark and its text, at 96 DPI.
const int kButtonEdges = 6;
const int kMarkGap = 4;
const int kGroupBoxIndent = 16;

int AtDpi(int pixels) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(pixels, dpi, 96);
}

// The size the text takes, wrapped at `width` when `wrap`.
SIZE Measure(HFONT font, const std::string& text, int width, UINT format) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT r = {0, 0, width, 0};
    DrawTextA(dc, text.c_str(), -1, &r, format | DT_CALCRECT);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return {r.right - r.left, r.bottom - r.top};
}

int LineHeight(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    DeleteDC(dc);
    return metrics.tmHeight;
}

// The room the control's text needs beside what it has; false when it fits.
bool DoesNotFit(HWND control, HFONT font, const std::string& text, SIZE* needed) {
    RECT client;
    GetClientRect(control, &client);
    const int width = client.right, height = client.bottom;
    const std::string kind = ClassOf(control);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (kind == "Static") {
        const LONG type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT &&
            type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
            return false;
        UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) format |= DT_WORDBREAK;
        *needed = Measure(font, text, width, format);
        return needed->cx > width || needed->cy > height;
    }
    if (kind == "Button") {
        const LONG type = style & BS_TYPEMASK;
        SIZE size = Measure(font, text, 0, DT_SINGLELINE);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            size.cx += AtDpi(kButtonEdges);
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
            size.cx += GetSystemMetrics(SM_CXMENUCHECK) + AtDpi(kMarkGap);
        } else if (type == BS_GROUPBOX) {
            size.cx += AtDpi(kGroupBoxIndent);
            size.cy = 0;  // the frame runs through the text's middle
        } else {
            return false;
        }
        *needed = size;
        return size.cx > width || size.cy > height;
    }
    if (kind == "RichEdit20A" || kind == "RichEdit20W" || kind == "RICHEDIT") {
        const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
        if (length <= 0) return false;
        // The edit control's form of the question, which rich edits of
        // version 3 and later answer too: the last character's top-left.
        const LRESULT at = SendMessageA(control, EM_POSFROMCHAR, length - 1, 0);
        if (at == -1) return false;
        // A line's last pixel row is the bottom of its deepest descender,
        // which few glyphs reach; control and font heights are scaled and
        // rounded apart, so that one row is allowed to fall outside.
        const int bottom = static_cast<short>(HIWORD(at)) + LineHeight(font) - 1;
        *needed = {width, bottom};
        return bottom > height;
    }
    return false;
}

void Collect(HWND window, HFONT font, std::vector<std::string>& out) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        const std::string text = WithoutTags(Text(child));
        SIZE needed = {};
        if (!text.empty() && DoesNotFit(child, font, text, &needed)) {
            RECT client;
            GetClientRect(child, &client);
            char line[256];
            snprintf(line, sizeof line, "%s id=%ld \"%.60s\": needs %ldx%ld, has %ldx%ld",
                     ClassOf(child).c_str(), static_cast<long>(GetWindowLongPtrA(child, GWLP_ID)),
                     text.c_str(), needed.cx, needed.cy, client.right, client.bottom);
            out.push_back(line);
        }
        Collect(child, font, out);
    }
}

}  // namespace

HFONT CreateFontAtDisplayDpi(const std::string& face, int points) {
    LOGFONTA font = {};
    font.lfHeight = -AtDpi(MulDiv(points, 96, 72));
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

std::vector<std::string> ClippedTexts(HWND root, HFONT font) {
    std::vector<std::string> out;
    if (root && font) Collect(root, font, out);
    return out;
}

}  // namespace ui
