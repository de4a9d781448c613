/*
 * Shows the file loop's progress on the Progress page through handles kept in one file-wide
 * record: ProgressInit takes the page's bar and controls, the Show calls update them, and
 * ProgressEnd empties the record so that later reports are dropped.
 */
#include "wizard/progress_display.h"

#include <commctrl.h>

#include "base/run_state.h"
#include "package/message_ids.h"
#include "package/record_layout.h"
#include "package/variant_texts.h"
#include "wizard/markup_text.h"
#include "wizard/window_ids.h"
#include "wizard/wizard_state.h"
#include "wizard/shorten_path.h"

namespace {

enum ProgressControl : int { kCurrentFile = 1008, kProgressBar = 1009, kPercentText = 1010 };
const unsigned kShownPathLength = 30;
// A value no percentage from 0 to 100 takes, so the first such percentage after ProgressInit is
// drawn.
const unsigned kNothingShown = ~0u;

struct ProgressWindows {
    HWND page;
    HWND bar;
    unsigned shownPercent;  // what the page shows already
};

ProgressWindows g_progressWindows = {};

}  // namespace

void ShowProgressPercent(unsigned percent) {
    ProgressWindows& w = g_progressWindows;
    if (!w.page) return;
    // Called once per file: an unchanged figure is not drawn again, so that
    // many small files do not cost a repaint each.
    if (percent == w.shownPercent) return;
    w.shownPercent = percent;
    char text[16];
    // A percent of 42 shows as "42%"; the same value also moves the bar, whose range ProgressInit
    // set to 0..100.
    wsprintfA(text, "%d%%", static_cast<int>(percent));
    HWND percentText = GetDlgItem(w.page, kPercentText);
    if (percentText) SetWindowTextA(percentText, text);
    if (w.bar) SendMessageA(w.bar, PBM_SETPOS, percent, 0);
}

void ShowProgressFile(const char* path) {
    if (!g_progressWindows.page) return;
    HWND control = GetDlgItem(g_progressWindows.page, kCurrentFile);
    if (!control) return;
    char shown[kPathCapacity];
    // The path is copied, cut to fit the buffer, so that ShortenPath works on a copy; 30 is the
    // length it is given.
    lstrcpynA(shown, path, sizeof shown);
    ShortenPath(shown, kShownPathLength);
    SetWindowTextA(control, shown);
}

void ShowProgressInstallTexts() {
    if (!g_progressWindows.page) return;
    HWND subtitle = GetDlgItem(g_wizard.headerBand, kIdPageSubtitle);
    if (subtitle) SetMarkupText(subtitle, LookupMessage(kSectionProgress, kProgressSubtitle));
    HWND text = GetDlgItem(g_progressWindows.page, kIdFirstBodyText + 1);
    if (text) SetMarkupText(text, LookupMessage(kSectionProgress, kProgressText));
}

void ProgressInit(HWND page) {
    ProgressWindows& w = g_progressWindows;
    w.page = page;
    w.bar = GetDlgItem(page, kProgressBar);
    w.shownPercent = kNothingShown;
    if (w.bar) SendMessageA(w.bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
}

void ProgressEnd() {
    g_progressWindows = ProgressWindows{};
}
