#include "wizard/markup_text.h"

#include <richedit.h>

#include "base/byte_order.h"
#include "integration/open_document.h"
#include "integration/path_variables.h"
#include "package/setup_package.h"
#include "wizard/markup_scanner.h"
#include "wizard/wizard_state.h"

namespace {

// What each tag sets in a CHARFORMATA, in MarkupTag order.
const DWORD kTagMasks[kMarkupTagCount] = {
    CFM_BOLD,  CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_LINK,  CFM_SIZE,
    CFM_COLOR, CFM_COLOR,  CFM_COLOR,     CFM_COLOR,     CFM_COLOR,
};
const COLORREF kTagColours[kMarkupTagCount - kTagBlack] = {
    RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
};

const int32_t kNoBaseColour = kSystemColour;
const uint32_t kLinkTextCapacity = 500;
const char kDefaultLinkExtension[] = ".htm";

// The class name as far as `length` characters go, compared without case.
bool ClassNameIs(HWND window, int length, const char* name) {
    char className[32];
    if (!GetClassNameA(window, className, length + 1)) return false;
    return lstrcmpiA(className, name) == 0;
}

enum TextControl { kPlainControl, kRichText10, kRichText20 };

TextControl TextControlOf(HWND control) {
    const int kCompared = 19;
    if (ClassNameIs(control, kCompared, kRichEdit20Class)) return kRichText20;
    if (ClassNameIs(control, kCompared, kRichEdit10Class)) return kRichText10;
    return kPlainControl;
}

// The page's text colour for its own controls and the header text colour for
// the header band's; none for any other window or without a page record.
int32_t BaseColour(HWND control) {
    const SetupConfig& config = g_package.config;
    if (!config.record) return kNoBaseColour;
    const uint8_t* page = ConfigPage(config, static_cast<uint32_t>(g_wizard.currentPageType));
    if (!page || page + page_layout::fixedSize > config.record + config.length)
        return kNoBaseColour;
    const HWND parent = GetParent(control);
    if (!parent) return kNoBaseColour;
    if (parent == g_wizard.headerBand) return ReadI32(page + page_layout::headerTextColour);
    if (parent == g_wizard.currentPage) return ReadI32(page + page_layout::textColour);
    return kNoBaseColour;
}

void ApplyFormat(HWND control, LONG start, LONG end, const CHARFORMATA& format) {
    CHARRANGE range = {start, end};
    SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

CHARFORMATA FormatOf(const MarkupRun& run) {
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    format.dwMask = kTagMasks[run.tag];
    if (run.tag >= kTagBlack)
        format.crTextColor = kTagColours[run.tag - kTagBlack];
    else if (run.tag == kTagFontSize)
        format.yHeight = static_cast<LONG>(run.pointSize * 20);
    else
        format.dwEffects = format.dwMask;
    return format;
}

void ApplyRuns(HWND control, const MarkupScan& scan, int32_t baseColour) {
    // The formatting's own selections must not reach the handler that clears
    // a display text's selection.
    const LRESULT events = SendMessageA(control, EM_GETEVENTMASK, 0, 0);
    const bool quieted = (events & ENM_SELCHANGE) != 0;
    if (quieted) SendMessageA(control, EM_SETEVENTMASK, 0, events & ~ENM_SELCHANGE);
    if (baseColour != kNoBaseColour) {
        CHARFORMATA format = {};
        format.cbSize = sizeof format;
        format.dwMask = CFM_COLOR;
        format.crTextColor = static_cast<COLORREF>(baseColour);
        ApplyFormat(control, 0, 0x7FFFFFFF, format);
    }
    for (uint32_t i = 0; i < scan.runCount; ++i) {
        const MarkupRun& run = scan.runs[i];
        ApplyFormat(control, static_cast<LONG>(run.start), static_cast<LONG>(run.end),
                    FormatOf(run));
    }
    if (quieted) SendMessageA(control, EM_SETEVENTMASK, 0, events);
    SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

// A display text without links takes no mouse input and shows no caret; one
// with links must stay enabled for them to be clicked.
void EnableForLinks(HWND control, bool hasLinks) {
    if (hasLinks) {
        EnableWindow(control, TRUE);
        return;
    }
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const LONG scrolling = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    if ((style & ES_READONLY) && !(style & scrolling)) EnableWindow(control, FALSE);
}

void FormatRichText(HWND control, MarkupScan* scan) {
    const int32_t baseColour = BaseColour(control);
    if (scan->runCount || baseColour != kNoBaseColour) ApplyRuns(control, *scan, baseColour);
    const bool hasLinks = scan->links != nullptr;
    if (hasLinks) {
        RegisterLinks(control, scan->links);
        scan->links = nullptr;
    }
    EnableForLinks(control, hasLinks);
}

// The dot and three letters that end `text`, or ".htm".
const char* FallbackExtension(const char* text) {
    const int length = lstrlenA(text);
    if (length >= 4 && text[length - 4] == '.') return text + length - 4;
    return kDefaultLinkExtension;
}

void OpenClickedLink(const ENLINK& link) {
    char text[kLinkTextCapacity];
    const HWND control = link.nmhdr.hwndFrom;
    if (link.chrg.cpMin < 0) return;
    const char* target = FindLinkTarget(control, static_cast<uint32_t>(link.chrg.cpMin));
    if (target) {
        ExpandVariables(text, target, sizeof text);
    } else {
        // A link without a target of its own (an empty one, or an address the
        // control found by itself) opens what it shows.
        TEXTRANGEA range = {link.chrg, text};
        const LONG longest = kLinkTextCapacity - 1;
        if (range.chrg.cpMax < range.chrg.cpMin || range.chrg.cpMax - range.chrg.cpMin > longest)
            range.chrg.cpMax = range.chrg.cpMin + longest;
        text[0] = 0;
        if (SendMessageA(control, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)) <= 0)
            return;
        text[kLinkTextCapacity - 1] = 0;
        if (!text[0]) return;
    }
    OpenDocument(text, FallbackExtension(text));
}

}  // namespace

void SetMarkupText(HWND control, const char* text) {
    if (!control) return;
    if (!text) text = "";
    const TextControl kind = TextControlOf(control);
    MarkupScan scan;
    if (!ScanMarkup(text, kind == kRichText20 ? kLineBreakAsOneCharacter : kPlainTextPositions,
                    &scan)) {
        // Without memory for the scan the text is still shown, tags and all.
        SetWindowTextA(control, text);
        return;
    }
    SetWindowTextA(control, scan.plain);
    if (kind != kPlainControl) FormatRichText(control, &scan);
    FreeMarkupScan(&scan);
}

LRESULT HandleRichTextNotify(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_NOTIFY || !lParam) return 0;
    const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (!header.hwndFrom || (header.code != EN_LINK && header.code != EN_SELCHANGE)) return 0;
    if (!ClassNameIs(header.hwndFrom, 8, "RichEdit")) return 0;
    if (header.code == EN_SELCHANGE) {
        SendMessageA(header.hwndFrom, EM_SETSEL, static_cast<WPARAM>(-1), 0);
        SendMessageA(header.hwndFrom, EM_HIDESELECTION, TRUE, 0);
        return 0;
    }
    const ENLINK& link = *reinterpret_cast<const ENLINK*>(lParam);
    if (link.msg == WM_LBUTTONUP) OpenClickedLink(link);
    return 0;
}
