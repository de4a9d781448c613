// The wizard of the real setup program, driven through its windows: the page
// sequence, the buttons and their questions, the frame's placement, the
// controls made from the package, and installations through the wizard.
#include <gtest/gtest.h>

#include "tests/windows/test_support.h"
#include "tests/windows/wizard/wizard_fixture.h"
#include "tools/pack/config_record.h"

using namespace wizardtest;
using enginetest::Content;
using enginetest::Exists;
using enginetest::ReadBytes;

namespace {

// A wizard that was cancelled exits with the same number as the kErrorCancelled message id.
const DWORD kCancelledExit = kErrorCancelled;

// The folder ends in a backslash so that file names can be appended to it directly, as in target +
// "readme.txt".
std::string Folder(const std::string& name) { return wintest::TestFolder() + name + "\\"; }

bool Enabled(const ui::Setup& s, int id) { return IsWindowEnabled(ui::BarButton(s, id)) != 0; }

// Answers the program's next message box with `answer`; returns its text.
std::string AnswerBox(ui::Setup& s, int answer) {
    // When no box appears the result is "", which fails any comparison with the expected question.
    HWND box = ui::WaitForMessageBox(s);
    if (!box) return "";
    std::string text = ui::MessageBoxText(box);
    ui::Answer(box, answer);
    // Waits until the box is hidden so that the next step, or FindMessageBox, does not still see
    // it.
    ui::WaitFor(s, "the message box to close", [box] { return !IsWindowVisible(box); });
    return text;
}

TEST(Wizard, TheSequenceIsWalkedForwardsAndBackWithBackOffOnTheFirstPage) {
    WizardProduct product(Folder("walk"));
    product.variant().pageSequence = {kPageWelcome, kPageInformation, kPageLicence,
                                      kPageConfirmation};
    ui::Setup s;
    HWND page = StartAt(s, product.Write("walk.exe"), "Welcome");
    ASSERT_TRUE(page);
    EXPECT_FALSE(Enabled(s, kIdBack));
    EXPECT_TRUE(Enabled(s, kIdNext));
    EXPECT_TRUE(Enabled(s, kIdCancel));
    // Control 1000 shows section entry 2. Tags are stripped first because the text may carry
    // markup.
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(page, 1000))), "Welcome text 2");
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(ui::HeaderBand(s), kIdPageSubtitle))),
              "Welcome subtitle");
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdNext)), "Next >");
    // The Cancel button of the bar shows the third button text, "Exit".
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdCancel)), "Exit");
    EXPECT_EQ(ui::Text(s.main), "Wizard Fixture Setup");

    ASSERT_TRUE(Press(s, kIdNext, "Information"));
    EXPECT_TRUE(Enabled(s, kIdBack));
    ASSERT_TRUE(Press(s, kIdNext, "Licence"));
    ASSERT_TRUE(Press(s, kIdBack, "Information"));
    ASSERT_TRUE(Press(s, kIdBack, "Welcome"));
    // Back at index 0 shows the first page again (when it reaches the bar).
    SendMessageA(ui::ButtonBar(s), WM_COMMAND, kIdBack, 0);
    EXPECT_FALSE(Enabled(s, kIdBack));
    ASSERT_TRUE(Press(s, kIdNext, "Information"));
    ASSERT_TRUE(Press(s, kIdNext, "Licence"));
    // Without Agree, Next stays disabled on the Licence page and the Press to Confirmation would
    // time out.
    ASSERT_TRUE(Agree(s));
    ASSERT_TRUE(Press(s, kIdNext, "Confirmation"));
    // Next on the last page ends the wizard; nothing was cancelled.
    ui::Click(ui::BarButton(s, kIdNext));
    EXPECT_EQ(s.ExitCode(), 0u);
}

TEST(Wizard, ExitAsksNoStaysAndYesLeavesAsCancelled) {
    WizardProduct product(Folder("exit"));
    ui::Setup s;
    HWND page = StartAt(s, product.Write("exit.exe"), "Welcome");
    ASSERT_TRUE(page);
    ui::Click(ui::BarButton(s, kIdCancel));
    // IDNO keeps the wizard open on the very same page window.
    EXPECT_EQ(AnswerBox(s, IDNO), "Exit the wizard?");
    EXPECT_EQ(ui::Page(s), page);  // still the same page
    // Closing from the system menu is the same as the Cancel button.
    PostMessageA(s.main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(AnswerBox(s, IDYES), "Exit the wizard?");
    // Nothing had started: one question, and no notice after it.
    EXPECT_EQ(s.ExitCode(), kCancelledExit);
    // After Yes on a wizard where nothing had started, no second message box may follow.
    EXPECT_EQ(ui::FindMessageBox(s), nullptr);
    // Nothing was installed, so the target folder was never created.
    EXPECT_FALSE(Exists(Folder("exit")));
}

TEST(Wizard, TheWindowedFrameFillsAClientAreaOfExactlyItsSizeCentredOnTheScreen) {
    WizardProduct product(Folder("windowed"));
    // Only the Welcome record gets a side width, so the Information page that follows must show no
    // side panel.
    product.config.pages[kPageWelcome]->sideWidth = 120;
    product.variant().pageSequence = {kPageWelcome, kPageInformation};
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("windowed.exe"), "Welcome"));
    RECT client;
    GetClientRect(s.main, &client);
    EXPECT_EQ(client.right, kClientWidth);
    EXPECT_EQ(client.bottom, kClientHeight);
    // Centred: the client area starts at half the room the outer window leaves.
    RECT outer = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&outer, 0x00CA0000, FALSE);
    POINT origin = {0, 0};
    ClientToScreen(s.main, &origin);
    // Worked example: a 1920-pixel screen and an outer width of 516 give an origin at (1920 - 516)
    // / 2 = 702.
    EXPECT_EQ(origin.x, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
    EXPECT_EQ(origin.y, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
    // The frame must cover the main window's client area exactly, from 0,0 to the client size.
    RECT frame = ui::PlaceOf(ui::Frame(s));
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, kClientWidth);
    EXPECT_EQ(frame.bottom, kClientHeight);

    // The side panel where the page asks for it; header and page beside it.
    const int header = product.config.pages[kPageWelcome]->headerHeight;
    struct Expected {
        HWND window;
        RECT place;
    } welcome[] = {
        {ui::SidePanel(s), {0, 0, 120, kClientHeight - kBarHeight}},
        {ui::HeaderBand(s), {120, 0, kClientWidth, header}},
        {ui::Page(s), {120, header, kClientWidth, kClientHeight - kBarHeight}},
        {ui::ButtonBar(s), {0, kClientHeight - kBarHeight, kClientWidth, kClientHeight}},
    };
    for (const Expected& e : welcome) {
        // On a failure the trace prints the description of all the program's windows.
        SCOPED_TRACE(ui::DescribeWindows(s.id));
        ASSERT_TRUE(e.window);
        EXPECT_TRUE(IsWindowVisible(e.window));
        RECT r = ui::PlaceOf(e.window);
        EXPECT_EQ(r.left, e.place.left);
        EXPECT_EQ(r.top, e.place.top);
        EXPECT_EQ(r.right, e.place.right);
        EXPECT_EQ(r.bottom, e.place.bottom);
    }
    HWND page = Press(s, kIdNext, "Information");
    ASSERT_TRUE(page);
    // Information has no side width, so the panel is hidden and the page starts at x 0.
    EXPECT_FALSE(IsWindowVisible(ui::SidePanel(s)));
    EXPECT_EQ(ui::PlaceOf(page).left, 0);
}

TEST(Wizard, TheFullScreenFrameIsAPopUpCentredAboveTheScreenWideMainWindow) {
    WizardProduct product(Folder("full"), kFullScreen);
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("full.exe"), "Welcome"));
    RECT main;
    GetWindowRect(s.main, &main);
    EXPECT_EQ(main.right - main.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(main.bottom - main.top, GetSystemMetrics(SM_CYSCREEN));
    HWND frame = ui::Frame(s);
    ASSERT_TRUE(frame);
    // In full-screen mode the frame is a separate window owned by the screen-wide main window, not
    // a child of it.
    EXPECT_EQ(GetWindow(frame, GW_OWNER), s.main);
    RECT client;
    GetClientRect(frame, &client);
    EXPECT_EQ(client.right, kClientWidth);
    EXPECT_EQ(client.bottom, kClientHeight);
    RECT outer = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&outer, 0x80C80080, FALSE, 0);
    RECT r;
    GetWindowRect(frame, &r);
    // The halves are taken separately, which can differ by one from halving the difference: a
    // 1366-pixel screen and a width of 517 give 683 - 258 = 425 rather than 424.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 - (outer.right - outer.left) / 2);
    EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 - (outer.bottom - outer.top) / 2);
    EXPECT_EQ(ui::Text(frame), "Wizard Fixture Setup");
}

// (The font a control was given cannot be asked from another process under
// Wine: WM_GETFONT answers 0 across processes, even for a dialog's own font.)
TEST(Wizard, EveryControlKindIsCreatedWithItsIdTextAndPlace) {
    WizardProduct product(Folder("kinds"));
    kpack::WizardPage& page = *product.config.pages[kPageWelcome];
    struct Kind {
        uint16_t kind;
        uint16_t id;
        uint32_t style;
        const char* windowClass;
        const char* text;
    } kinds[] = {
        {kControlStatic, 1000, 0, "Static", "Welcome text 2"},
        {kControlEdit, 1001, 0, "Edit", "Welcome text 3"},
        {kControlPushButton, 1002, 0, "Button", "Welcome text 4"},
        {kControlRichText, 1003, 0, "RichEdit20A", "Welcome text 5"},
        {kControlCheckBox, 1104, 0x2 /* BS_CHECKBOX */, "Button", ""},
        {kControlRadioButton, 1105, 0x4 /* BS_RADIOBUTTON */, "Button", ""},
        {kControlGroupBox, 1106, 0x7 /* BS_GROUPBOX */, "Button", ""},
        {kControlProgressBar, 1112, 0, "msctls_progress32", ""},
        {9, 1109, 0, nullptr, nullptr},  // a kind without a class: nothing
    };
    // The standard controls are removed so that only the listed ids exist on the page and none of
    // them collides with a standard one.
    page.pageControls.clear();
    int top = 4;
    for (const Kind& k : kinds) {
        kpack::PageControl c;
        c.kind = k.kind;
        c.id = k.id;
        c.style = WS_CHILD | WS_VISIBLE | k.style;
        c.left = 10;
        c.top = top;
        c.right = 300;
        c.bottom = top + 20;
        // Each control is 20 high and 24 below the last, so control k starts at 4 + 24k; the check
        // box, the fifth, starts at 100.
        top += 24;
        page.pageControls.push_back(c);
    }
    ui::Setup s;
    HWND shown = StartAt(s, product.Write("kinds.exe"), "Welcome");
    ASSERT_TRUE(shown);
    top = 4;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.id);
        HWND control = GetDlgItem(shown, k.id);
        const int expectedTop = top;
        // Advanced before the early continue so that a skipped kind does not shift the places
        // expected for the kinds after it.
        top += 24;
        if (!k.windowClass) {
            EXPECT_EQ(control, nullptr);
            continue;
        }
        ASSERT_TRUE(control);
        // Compared without case because Windows class names are case-insensitive.
        EXPECT_STRCASEEQ(ui::ClassOf(control).c_str(), k.windowClass);
        EXPECT_EQ(ui::WithoutTags(ui::Text(control)), k.text);
        RECT r = ui::PlaceOf(control);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, expectedTop);
        EXPECT_EQ(r.right, 300);
        EXPECT_EQ(r.bottom, expectedTop + 20);
    }
}

TEST(Wizard, UnknownPagesArePassedOverAndAnEmptySequenceShowsNoPage) {
    {
        WizardProduct product(Folder("unknown"));
        // Both type 9 and Licence, which loses its record, must be passed over. Next from Welcome
        // lands on Information, and Back from there returns straight to Welcome.
        product.variant().pageSequence = {kPageWelcome, 9, kPageLicence, kPageInformation};
        product.config.pages[kPageLicence].reset();  // a page type without a record
        ui::Setup s;
        ASSERT_TRUE(StartAt(s, product.Write("unknown.exe"), "Welcome"));
        ASSERT_TRUE(Press(s, kIdNext, "Information"));
        ASSERT_TRUE(Press(s, kIdBack, "Welcome"));
    }
    {
        WizardProduct product(Folder("empty"));
        product.variant().pageSequence = {};
        // An empty sequence shows no page, and the program still ends with exit code 0.
        EXPECT_EQ(wintest::RunToEnd(product.Write("empty.exe")), 0u);
    }
}

TEST(Wizard, ADamagedConfigurationRecordIsRefusedBeforeAnyWindow) {
    WizardProduct product(Folder("damaged"));
    // Three controls are given so that the page record holds a control count, which is then
    // overwritten.
    product.config.pages[kPageWelcome]->pageControls.resize(3);
    kpack::Bytes record = kpack::BuildConfigRecord(product.config);
    // The first entry of the page offset table is read as a little-endian 16-bit value; bytes 0x34
    // 0x01 give 0x134.
    const uint32_t page =
        record[config_layout::pageOffsets] | (record[config_layout::pageOffsets + 1] << 8);
    record[page + page_layout::pageControlCount] = 0xFF;  // 255 records that are not there
    fixture::PackageBuilder b;
    // The config chunk is added as raw bytes instead of through Config(), so the damaged record is
    // packed exactly as it was edited.
    b.Chunk(kChunkConfig, record, kpack::Method::kZlib).Variant(product.variant());
    b.Chunk(kChunkFileList, kpack::BuildFileList(product.files.entries));
    // The program must refuse the package with exit code -1, taken as a DWORD, and no window is
    // expected.
    EXPECT_EQ(wintest::RunToEnd(wintest::WriteSetup("damaged.exe", b)), static_cast<DWORD>(-1));
}

// ---- Installing through the wizard ----

struct InstallCase {
    const char* name;
    bool corrupt;
};

TEST(WizardInstall, TheProgressPageInstallsAndTheEndPageTellsSuccessOrFailure) {
    // The same walk runs twice: once with an intact archive and once with one byte of the big
    // member flipped.
    for (const InstallCase& c : {InstallCase{"good", false}, InstallCase{"corrupt", true}}) {
        SCOPED_TRACE(c.name);
        const std::string target = Folder(std::string("install-") + c.name);
        WizardProduct product(target);
        product.files.Add("readme.txt", Content("Hello"));
        kpack::FileEntryInput& big = product.files.Add(
            "data\\big.bin", enginetest::RandomBytes(200000, 3), kpack::Method::kBzip2);
        // The flip lands 5000 bytes into big.bin's compressed data, so only that member fails to
        // unpack.
        if (c.corrupt) product.files.archive[big.archiveOffset + 5000] ^= 0xFF;
        ui::Setup s;
        ASSERT_TRUE(StartAt(s, product.Write(std::string(c.name) + "-install.exe"), "Welcome"));
        ASSERT_TRUE(Press(s, kIdNext, "Licence"));
        ASSERT_TRUE(Agree(s));
        ASSERT_TRUE(Press(s, kIdNext, "Folder"));
        ui::Click(ui::BarButton(s, kIdNext));
        HWND end = ui::WaitForPage(s, "End");
        ASSERT_TRUE(end);
        EXPECT_FALSE(Enabled(s, kIdBack));
        EXPECT_FALSE(Enabled(s, kIdNext));
        EXPECT_TRUE(Enabled(s, kIdCancel));
        // readme.txt is expected in both outcomes, even when the installation fails.
        EXPECT_EQ(ReadBytes(target + "readme.txt"), Content("Hello"));
        const std::string report = ui::WithoutTags(ui::Text(GetDlgItem(end, 1000)));
        // The heading follows the outcome.
        EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(ui::HeaderBand(s), kIdPageSubtitle))),
                  c.corrupt ? "End failed subtitle" : "End subtitle");
        if (c.corrupt) {
            // rfind at position 0 checks that the report starts with the "Failed: %s" format, and
            // the error message is looked for after it.
            EXPECT_EQ(report.rfind("Failed: ", 0), 0u) << report;
            EXPECT_NE(report.find("This file contains invalid data."), std::string::npos);
            // Control 1001 is visible only after a successful installation.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(end, 1001)));
            EXPECT_FALSE(Exists(target + "data\\big.bin"));
        } else {
            EXPECT_EQ(report, "End text 2");
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(end, 1001)));
            EXPECT_TRUE(Exists(target + "data\\big.bin"));
        }
        // The End page leaves without a question.
        ui::Click(ui::BarButton(s, kIdCancel));
        // On failure the exit code is the number of the message the report showed,
        // kErrorInvalidData.
        EXPECT_EQ(s.ExitCode(), c.corrupt ? static_cast<DWORD>(kErrorInvalidData) : 0u);
    }
}

TEST(WizardInstall, WithoutAProgressPageNextIntoTheEndPageInstallsFirst) {
    struct Case {
        const char* name;
        uint32_t wizardFlags;
        bool endPage;
    } cases[] = {{"install then end page", kNoProgressPageBeforeEnd, true},
                 {"install and leave", kNoProgressPageBeforeEnd | kSkipEndPageOnSuccess, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Folder(std::string("direct-") + (c.endPage ? "end" : "leave"));
        WizardProduct product(target);
        product.variant().pageSequence = {kPageWelcome, kPageEnd};
        product.variant().wizardFlags = c.wizardFlags;
        product.files.Add("readme.txt", Content("Direct"));
        ui::Setup s;
        ASSERT_TRUE(StartAt(
            s, product.Write(std::string("direct-") + (c.endPage ? "end" : "leave") + ".exe"),
            "Welcome"));
        if (c.endPage) {
            HWND end = Press(s, kIdNext, "End");
            ASSERT_TRUE(end);
            EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(end, 1000))), "End text 2");
            ui::Click(ui::BarButton(s, kIdCancel));
        } else {
            // With no End page to show, Next on Welcome installs the product and the program
            // leaves.
            ui::Click(ui::BarButton(s, kIdNext));
        }
        EXPECT_EQ(s.ExitCode(), 0u);
        // In both cases the file was installed before the program exited.
        EXPECT_EQ(ReadBytes(target + "readme.txt"), Content("Direct"));
    }
}

}  // namespace
