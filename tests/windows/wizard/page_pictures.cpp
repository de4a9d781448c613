// Pictures of every page of a setup program's wizard: starts it, saves a PNG
// of the window after each page has been drawn, and walks on with Next (agreeing
// to a licence) until the wizard ends (the End page is left with its Cancel button).
//   kestrel_page_pictures [--text-font=FACE:POINTS] SETUP.EXE OUTPUT_FOLDER PREFIX [ARGUMENTS]
// With --text-font, each page's controls (the page, its bands and the button
// bar) are also checked for texts that do not fit them, measured in that font
// (the wizard's) at the display's DPI; each one found is printed.
// Exits 0 when every page was pictured, every text fitted, and the program
// ended by itself.
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/text_fit.h"
#include "tests/support/ui_driver.h"

namespace {

const int kMaxPages = 20;
const int kLicenceAgree = 1002;

// Failures of the driver are reported by GoogleTest's machinery; this program
// only needs to know whether one happened.
bool Failed() { return ::testing::Test::HasFailure(); }

// The texts on the wizard's frame that do not fit their controls, printed;
// false when there was one.
bool TextsFit(const ui::Setup& s, HFONT font, const char* picture) {
    if (!font) return true;
    const std::vector<std::string> clipped = ui::ClippedTexts(ui::Frame(s), font);
    for (const std::string& line : clipped) printf("  %s: text cut: %s\n", picture, line.c_str());
    return clipped.empty();
}

int Walk(const std::string& exe, const std::string& out, const std::string& prefix,
         const std::string& arguments, HFONT textFont) {
    ui::Setup s;
    bool allFit = true;
    if (!ui::Start(s, exe, arguments)) return 1;
    HWND shown = nullptr;
    for (int n = 1; n <= kMaxPages; ++n) {
        HWND page = nullptr;
        // A preview shows one page: the program ends after it.
        bool ended = false;
        if (!ui::WaitFor(s, "the next page", [&] {
                ended = WaitForSingleObject(s.process, 0) == WAIT_OBJECT_0;
                // A question on the way (such as whether to create the
                // folder) is answered as a user going ahead would.
                if (HWND box = ui::FindMessageBox(s)) {
                    printf("  answered: %s\n", ui::MessageBoxText(box).c_str());
                    ui::Answer(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
                    Sleep(300);
                }
                page = ui::Page(s);
                return ended || (page && page != shown && IsWindowVisible(page));
            }))
            return 1;
        if (ended) return shown && allFit && !Failed() ? 0 : 1;
        shown = page;
        Sleep(700);  // the page and its bands are drawn by then
        const std::string title = ui::WithoutTags(ui::Text(GetDlgItem(ui::HeaderBand(s), 1046)));
        char name[64];
        snprintf(name, sizeof name, "%s-%02d.png", prefix.c_str(), n);
        HWND window = (GetWindowLongA(ui::Frame(s), GWL_STYLE) & WS_CHILD) ? s.main : ui::Frame(s);
        if (!ui::SaveScreenshot(window, out + "\\" + name)) {
            fprintf(stderr, "page %d (%s): no picture\n", n, title.c_str());
            return 1;
        }
        printf("%s: %s\n", name, title.c_str());
        allFit = TextsFit(s, textFont, name) && allFit;
        HWND next = ui::BarButton(s, 1);
        // A licence holds Next back until its agree button is chosen.
        HWND agree = GetDlgItem(page, kLicenceAgree);
        const bool radio =
            agree && ui::ClassOf(agree) == "Button" &&
            ((GetWindowLongA(agree, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON ||
             (GetWindowLongA(agree, GWL_STYLE) & BS_TYPEMASK) == BS_RADIOBUTTON);
        if (radio && next && !IsWindowEnabled(next)) {
            ui::Click(agree);
            ui::WaitFor(s, "Next after agreeing", [&] { return IsWindowEnabled(next) != 0; });
        }
        const bool last = !next || !IsWindowEnabled(next);
        ui::Click(last ? ui::BarButton(s, 2) : next);
        if (last) return s.ExitCode() == STILL_ACTIVE || !allFit || Failed() ? 1 : 0;
        // The Progress page moves on by itself once the files are installed.
        if (WaitForSingleObject(s.process, 0) == WAIT_OBJECT_0) return allFit && !Failed() ? 0 : 1;
    }
    fprintf(stderr, "more than %d pages\n", kMaxPages);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The windows are measured and pictured in the display's own pixels, as
    // the DPI-aware setup program draws them; unaware, Wine would scale
    // every rectangle this program reads.
    SetProcessDPIAware();
    ::testing::InitGoogleTest(&argc, argv);
    const std::string fontOption = "--text-font=";
    HFONT textFont = nullptr;
    if (argc > 1 && std::string(argv[1]).rfind(fontOption, 0) == 0) {
        const std::string value = argv[1] + fontOption.size();
        const size_t colon = value.find(':');
        if (colon != std::string::npos)
            textFont = ui::CreateFontAtDisplayDpi(value.substr(0, colon),
                                                  atoi(value.c_str() + colon + 1));
        if (!textFont) {
            fprintf(stderr, "--text-font takes FACE:POINTS, not '%s'\n", value.c_str());
            return 2;
        }
        ++argv;
        --argc;
    }
    if (argc < 4) {
        fprintf(stderr, "usage: kestrel_page_pictures [--text-font=FACE:POINTS] SETUP.EXE "
                        "OUTPUT_FOLDER PREFIX [ARGUMENTS]\n");
        return 2;
    }
    return Walk(argv[1], argv[2], argv[3], argc > 4 ? argv[4] : "", textFont);
}
