// Tagged texts put into real controls: the plain text and the formatting read
// back from a version-2 rich text control, the same texts in static texts and
// buttons, the enable rule of display texts, the base colour of page and header
// texts, and link clicks opened through a document type whose open command
// records what it was asked to open.
#include <windows.h>
#include <richedit.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/memory.h"
#include "base/run_state.h"
#include "package/record_layout.h"
#include "package/setup_package.h"
#include "system/system_library.h"
#include "tests/windows/test_support.h"
#include "wizard/markup_text.h"
#include "wizard/wizard_state.h"

namespace {

const char kRecorder[] = "kestrel-launch-recorder.exe";
const char kDocumentExtension[] = ".kmk";
const char kDocumentType[] = "KestrelMarkupTestDocument";
// The open command ends with this switch. The shell passes it on; the fallback
// that runs the command itself cuts the command at its file placeholder, so
// the switch tells which of the two opened a file.
const char kShellSwitch[] = "/shell";

// The parent of the test controls hands its notifications to the handler, as
// every wizard window procedure does.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HandleRichTextNotify(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND NewParent() {
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSA c = {};
        c.lpfnWndProc = ParentProc;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "KestrelMarkupTestParent";
        atom = RegisterClassA(&c);
    }
    return CreateWindowExA(0, "KestrelMarkupTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::string TextOf(HWND control) {
    char text[2048] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

// The character format the control reports for [start, end): a bit of dwMask
// is set when the whole range agrees on that property.
CHARFORMATA FormatOf(HWND control, LONG start, LONG end) {
    CHARRANGE range = {start, end};
    SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
}

// One property of a range, as read back.
struct Expect {
    LONG start, end;
    DWORD mask;   // CFM_BOLD ... CFM_LINK, CFM_SIZE or CFM_COLOR
    DWORD value;  // the effect bit (0 = off), the height, or the colour
};

void CheckRange(HWND control, const Expect& e) {
    SCOPED_TRACE(::testing::Message()
                 << "[" << e.start << "," << e.end << ") mask 0x" << std::hex << e.mask);
    const CHARFORMATA f = FormatOf(control, e.start, e.end);
    ASSERT_TRUE(f.dwMask & e.mask) << "the range does not agree on the property";
    if (e.mask == CFM_SIZE)
        EXPECT_EQ(static_cast<DWORD>(f.yHeight), e.value);
    else if (e.mask == CFM_COLOR)
        EXPECT_EQ(f.crTextColor, e.value);
    else
        EXPECT_EQ(f.dwEffects & e.mask, e.value);
}

class MarkupTextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { richEdit20_ = LoadSystemLibrary("RICHED20.DLL"); }

    void SetUp() override {
        ASSERT_NE(richEdit20_, nullptr);
        parent_ = NewParent();
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        ClearLinks();
        DestroyWindow(parent_);
    }

    // A display text as the page engine makes it: read-only, no scroll bars,
    // links and selection changes reported.
    HWND RichText(DWORD style = ES_MULTILINE | ES_READONLY,
                  const char* className = kRichEdit20Class, HWND parent = nullptr) {
        HWND control =
            CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 400, 200,
                            parent ? parent : parent_, nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(control, nullptr) << className;
        SendMessageA(control, EM_SETEVENTMASK, 0, ENM_LINK | ENM_SELCHANGE);
        // As the page engine gives the wizard font: without one, the control
        // starts in the bold system font.
        SendMessageA(control, WM_SETFONT,
                     reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return control;
    }

    HWND parent_ = nullptr;
    static HINSTANCE richEdit20_;
};
HINSTANCE MarkupTextTest::richEdit20_ = nullptr;

struct FormatCase {
    const char* markup;
    const char* plain;
    std::vector<Expect> ranges;
};

}  // namespace

TEST_F(MarkupTextTest, TagsFormatTheirRangesOfTheRichText) {
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    const FormatCase cases[] = {
        {"x<b>bold</b>y",
         "xboldy",
         {{1, 5, CFM_BOLD, CFE_BOLD}, {0, 1, CFM_BOLD, 0}, {5, 6, CFM_BOLD, 0}}},
        {"<i>i</i><u>u</u><s>s</s>",
         "ius",
         {{0, 1, CFM_ITALIC, CFE_ITALIC},
          {1, 2, CFM_ITALIC, 0},
          {1, 2, CFM_UNDERLINE, CFE_UNDERLINE},
          {2, 3, CFM_STRIKEOUT, CFE_STRIKEOUT},
          {0, 2, CFM_STRIKEOUT, 0}}},
        {"<fontsize=12>big</font> and <fontsize=1x8>x</font>",
         "big and x",
         {{0, 3, CFM_SIZE, 240}, {8, 9, CFM_SIZE, 360}}},
        {"<black>k</black><white>w</white><red>r</red><green>g</green><blue>b</blue>",
         "kwrgb",
         {{0, 1, CFM_COLOR, RGB(0, 0, 0)},
          {1, 2, CFM_COLOR, RGB(255, 255, 255)},
          {2, 3, CFM_COLOR, 0x0000FF},
          {3, 4, CFM_COLOR, 0x00FF00},
          {4, 5, CFM_COLOR, 0xFF0000}}},
        // Where ranges overlap, the later closing tag wins.
        {"<red>ab<blue>cd</red>ef</blue>",
         "abcdef",
         {{0, 2, CFM_COLOR, red}, {2, 6, CFM_COLOR, blue}}},
        {"<blue>ab<red>cd</red>ef</blue>", "abcdef", {{0, 6, CFM_COLOR, blue}}},
        {"see <link=http://example.org/>the site</link> now",
         "see the site now",
         {{4, 12, CFM_LINK, CFE_LINK}, {0, 4, CFM_LINK, 0}, {12, 16, CFM_LINK, 0}}},
        // Capitals, a stray closing tag and a reopened tag.
        {"<B>UP</B> </b> <b>a<b>b</b>c</b>",
         "UP </b> abc</b>",
         {{0, 2, CFM_BOLD, CFE_BOLD},
          {2, 8, CFM_BOLD, 0},
          {8, 10, CFM_BOLD, CFE_BOLD},
          {10, 15, CFM_BOLD, 0}}},
        // A tag left open reaches the end of the text.
        {"a<i>bc", "abc", {{1, 3, CFM_ITALIC, CFE_ITALIC}, {0, 1, CFM_ITALIC, 0}}},
        // Line breaks count as one character in this control. (A range that
        // ends on a line break reads back with the format of the text after
        // it, so the ranges checked stop short of the breaks.)
        {"one\r\ntwo\r\n<b>three</b> four",
         "one\r\ntwo\r\nthree four",
         {{8, 13, CFM_BOLD, CFE_BOLD}, {0, 7, CFM_BOLD, 0}, {13, 18, CFM_BOLD, 0}}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.markup);
        HWND control = RichText();
        SetMarkupText(control, c.markup);
        EXPECT_EQ(TextOf(control), c.plain);
        for (const Expect& e : c.ranges) CheckRange(control, e);
        DestroyWindow(control);
    }
}

// Formatting leaves no selection behind, and a new text starts from the
// control's own format rather than the previous text's.
TEST_F(MarkupTextTest, ANewTextReplacesTheFormattingOfTheLast) {
    HWND control = RichText();
    SetMarkupText(control, "<b><fontsize=20>all</font></b>");
    CHARRANGE selection = {};
    SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    EXPECT_EQ(selection.cpMin, selection.cpMax);
    SetMarkupText(control, "plain <i>it</i>");
    EXPECT_EQ(TextOf(control), "plain it");
    CheckRange(control, {0, 6, CFM_BOLD, 0});
    CheckRange(control, {6, 8, CFM_ITALIC, CFE_ITALIC});
}

TEST_F(MarkupTextTest, TheFirstVersionsControlCountsLineBreaksAsTwoCharacters) {
    HINSTANCE richEdit10 = LoadSystemLibrary("RICHED32.DLL");
    if (!richEdit10) GTEST_SKIP() << "no RICHED32.DLL here";
    HWND control = RichText(ES_MULTILINE | ES_READONLY, kRichEdit10Class);
    ASSERT_NE(control, nullptr);
    SetMarkupText(control, "one\r\n<b>two</b>");
    EXPECT_EQ(TextOf(control), "one\r\ntwo");
    CheckRange(control, {5, 8, CFM_BOLD, CFE_BOLD});
    CheckRange(control, {0, 3, CFM_BOLD, 0});
    CheckRange(control, {3, 4, CFM_BOLD, 0});  // the CR, then the LF that ends the line
    DestroyWindow(control);
}

TEST_F(MarkupTextTest, StaticTextsAndButtonsShowOnlyThePlainText) {
    const std::pair<const char*, const char*> texts[] = {
        {"<b>Install</b> <link=#InstallDir#\\x.txt>now</link>", "Install now"},
        {"<fontsize=12><red>a < b</red></font></i>", "a < b</i>"},
        {"", ""},
    };
    for (const char* className : {"STATIC", "BUTTON", "EDIT"}) {
        HWND control = CreateWindowExA(0, className, "old", WS_CHILD, 0, 0, 100, 20, parent_,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        for (const auto& t : texts) {
            SetMarkupText(control, t.first);
            EXPECT_EQ(TextOf(control), t.second) << className << ": " << t.first;
        }
        EXPECT_EQ(FindLinkTarget(control, 0), nullptr) << "only rich texts register links";
        DestroyWindow(control);
    }
    SetMarkupText(nullptr, "<b>nothing</b>");  // a missing control is passed over
}

// A read-only rich text without scroll bars is disabled unless its text has a
// link; one that scrolls, or that takes input, is left as it is.
TEST_F(MarkupTextTest, DisplayTextsWithoutLinksAreDisabled) {
    struct EnableCase {
        DWORD style;
        const char* markup;
        bool enabled;
    };
    const EnableCase cases[] = {
        {ES_MULTILINE | ES_READONLY, "no links", false},
        {ES_MULTILINE | ES_READONLY, "a <link=x.kmk>link</link>", true},
        {ES_MULTILINE | ES_READONLY, "a <link=>link without target</link>", false},
        // A scroll bar the text does not need is hidden, and its style bit with
        // it, unless it is kept.
        {ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_DISABLENOSCROLL, "no links", true},
        {ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, "no links", true},
        {ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, "no links", true},
        {ES_MULTILINE | ES_READONLY | WS_HSCROLL | ES_DISABLENOSCROLL, "no links", true},
        {ES_MULTILINE, "a box", true},
    };
    for (const EnableCase& c : cases) {
        HWND control = RichText(c.style);
        SetMarkupText(control, c.markup);
        EXPECT_EQ(IsWindowEnabled(control) != FALSE, c.enabled)
            << c.markup << " with style 0x" << std::hex << c.style;
        DestroyWindow(control);
    }
    // The rule is applied on every text change: a link text enables again.
    HWND control = RichText();
    SetMarkupText(control, "none");
    EXPECT_FALSE(IsWindowEnabled(control));
    SetMarkupText(control, "<link=x.kmk>one</link>");
    EXPECT_TRUE(IsWindowEnabled(control));
    SetMarkupText(control, "none again");
    EXPECT_FALSE(IsWindowEnabled(control));
}

// A display text (selection changes reported) never keeps a selection; a box
// does.
TEST_F(MarkupTextTest, DisplayTextsDropEverySelection) {
    HWND display = RichText(ES_MULTILINE);
    HWND box = RichText(ES_MULTILINE);
    SendMessageA(box, EM_SETEVENTMASK, 0, ENM_LINK);
    for (HWND control : {display, box}) {
        SetMarkupText(control, "some <b>text</b> to select");
        CHARRANGE range = {0, 4};
        SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        SendMessageA(control, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        if (control == display)
            EXPECT_EQ(range.cpMin, range.cpMax) << "the display text kept a selection";
        else
            EXPECT_EQ(range.cpMax - range.cpMin, 4) << "the box lost its selection";
    }
}

namespace {

// A configuration record with one page record, enough for the base colour.
struct PageColours {
    std::vector<uint8_t> record;
    PageColours(int pageType, int32_t textColour, int32_t headerTextColour)
        : record(config_layout::fixedSize + page_layout::fixedSize) {
        WriteU32(&record[config_layout::pageOffsets + 4 * pageType], config_layout::fixedSize);
        uint8_t* page = &record[config_layout::fixedSize];
        WriteU32(page + page_layout::textColour, static_cast<uint32_t>(textColour));
        WriteU32(page + page_layout::headerTextColour, static_cast<uint32_t>(headerTextColour));
        g_package.config = SetupConfig{record.data(), static_cast<uint32_t>(record.size())};
        g_wizard.currentPageType = pageType;
    }
    ~PageColours() {
        g_package.config = SetupConfig{};
        g_wizard = WizardState{};
    }
};

}  // namespace

// The whole text of a page's rich text takes the page text colour, a header
// band's the header text colour, and colour tags then override their ranges.
TEST_F(MarkupTextTest, PageAndHeaderTextsStartFromTheirPagesTextColour) {
    const COLORREF pageText = RGB(0x12, 0x34, 0x56), headerText = RGB(0x65, 0x43, 0x21);
    PageColours colours(kPageFolder, static_cast<int32_t>(pageText),
                        static_cast<int32_t>(headerText));
    HWND page = NewParent(), header = NewParent();
    g_wizard.currentPage = page;
    g_wizard.headerBand = header;
    HWND onPage = RichText(ES_MULTILINE | ES_READONLY, kRichEdit20Class, page);
    HWND onHeader = RichText(ES_MULTILINE | ES_READONLY, kRichEdit20Class, header);
    HWND elsewhere = RichText();

    const char* markup = "ab<green>cd</green>ef";
    for (HWND control : {onPage, onHeader, elsewhere}) SetMarkupText(control, markup);
    CheckRange(onPage, {0, 2, CFM_COLOR, pageText});
    CheckRange(onPage, {2, 4, CFM_COLOR, RGB(0, 255, 0)});
    CheckRange(onPage, {4, 6, CFM_COLOR, pageText});
    CheckRange(onHeader, {0, 2, CFM_COLOR, headerText});
    CheckRange(onHeader, {4, 6, CFM_COLOR, headerText});
    const COLORREF own = FormatOf(elsewhere, 0, 2).crTextColor;
    EXPECT_NE(own, pageText);
    EXPECT_NE(own, headerText);

    // A page whose text colour is the system's (-1) sets no base colour; nor
    // does a page type without a record.
    SetMarkupText(onPage, "plain text");
    PageColours systemColours(kPageFolder, kSystemColour, kSystemColour);
    g_wizard.currentPage = page;
    SetMarkupText(onPage, "plain text");
    EXPECT_EQ(FormatOf(onPage, 0, 5).crTextColor, own);
    g_wizard.currentPageType = kPageEnd;
    SetMarkupText(onPage, "plain text");
    EXPECT_EQ(FormatOf(onPage, 0, 5).crTextColor, own);
    DestroyWindow(page);
    DestroyWindow(header);
}

namespace {

// A document type of its own whose open command is the launch recorder. The
// fallback type ".htm" is pointed at it too while a test runs and given back
// its own type after; the prefix is the tests' own, and the tests that use the
// recorder run one at a time.
class LinkClickTest : public MarkupTextTest {
  protected:
    void SetUp() override {
        MarkupTextTest::SetUp();
        log_ = wintest::TestFolder() + "links.log";
        DeleteFileA(log_.c_str());
        SetEnvironmentVariableA("KESTREL_LAUNCH_LOG", log_.c_str());
        folder_ = wintest::TestFolder() + "product";
        CreateDirectoryA(folder_.c_str(), nullptr);
        lstrcpyA(installFolder_, folder_.c_str());
        g_runState.installFolder = installFolder_;
        htmType_ = ClassValue(".htm");
        wintest::SetClassesValue(kDocumentExtension, kDocumentType);
        wintest::SetClassesValue(".htm", kDocumentType);
        wintest::SetClassesValue(
            std::string(kDocumentType) + "\\shell\\open\\command",
            "\"" + wintest::BesideTest(kRecorder) + "\" \"%1\" " + kShellSwitch);
    }
    void TearDown() override {
        g_runState.installFolder = nullptr;
        SetEnvironmentVariableA("KESTREL_LAUNCH_LOG", nullptr);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kDocumentExtension);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kDocumentType);
        if (htmType_.empty())
            RegDeleteTreeA(HKEY_CLASSES_ROOT, ".htm");
        else
            wintest::SetClassesValue(".htm", htmType_);
        MarkupTextTest::TearDown();
    }

    static std::string ClassValue(const std::string& key) {
        char value[MAX_PATH] = {};
        LONG size = sizeof value;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS)
            return "";
        return value;
    }

    // The notification a version-2 rich text sends its parent for a mouse
    // message over a link.
    void Click(HWND control, LONG start, LONG end, UINT mouse = WM_LBUTTONUP) {
        ENLINK link = {};
        link.nmhdr.hwndFrom = control;
        link.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
        link.nmhdr.code = EN_LINK;
        link.msg = mouse;
        link.chrg = {start, end};
        EXPECT_EQ(
            SendMessageA(parent_, WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link)),
            0);
    }

    static bool RecorderRunning() {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        bool running = false;
        for (BOOL more = Process32First(snapshot, &entry); more && !running;
             more = Process32Next(snapshot, &entry))
            running = lstrcmpiA(entry.szExeFile, kRecorder) == 0;
        CloseHandle(snapshot);
        return running;
    }

    // What the recorder was asked to open since the last call, quotes removed;
    // waits for the lines expected, and then for every recorder to end.
    std::vector<std::string> Opened(size_t expected) {
        std::vector<std::string> lines;
        // Bounded only against a hang; the condition decides.
        for (int i = 0; i < 3000; ++i) {
            lines = Lines();
            if (lines.size() >= expected && !RecorderRunning()) break;
            Sleep(10);
        }
        lines = Lines();
        DeleteFileA(log_.c_str());
        return lines;
    }

    std::vector<std::string> Lines() const {
        std::ifstream in(log_, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string opened;
            for (char c : line.substr(line.find('|') + 1))
                if (c != '"') opened += c;
            if (!line.empty()) lines.push_back(opened);
        }
        return lines;
    }

    std::string log_, folder_;
    char installFolder_[kPathCapacity] = {};
    std::string htmType_;
};

using Paths = std::vector<std::string>;

}  // namespace

// The target's path variables are expanded; an existing file is opened by the
// shell through its type, a missing one by the open command registered for the
// dot and three letters that end the target (without the switch).
TEST_F(LinkClickTest, AClickOpensTheExpandedTargetOfTheLink) {
    HWND control = RichText();
    SetMarkupText(control,
                  "Read <link=#InstallDir#\\notes.kmk>the notes</link> or "
                  "<link=#InstallDir#\\missing.kmk>the rest</link>.");
    EXPECT_TRUE(IsWindowEnabled(control));
    const std::string notes = folder_ + "\\notes.kmk";
    fixture::WriteFile(notes, {'n'});

    Click(control, 5, 14);
    EXPECT_EQ(Opened(1), Paths{notes + " " + kShellSwitch});

    Click(control, 18, 26);
    EXPECT_EQ(Opened(1), Paths{folder_ + "\\missing.kmk"});
}

// Only the release of the left button opens; other link notifications, other
// notification codes and controls of other classes do nothing.
TEST_F(LinkClickTest, OnlyTheButtonReleaseOpensALink) {
    HWND control = RichText();
    SetMarkupText(control, "<link=#InstallDir#\\once.kmk>once</link>");
    Click(control, 0, 4, WM_LBUTTONDOWN);
    Click(control, 0, 4, WM_MOUSEMOVE);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    SetWindowTextA(edit, "once.kmk");
    Click(edit, 0, 4);
    EXPECT_EQ(HandleRichTextNotify(parent_, WM_NOTIFY, 0, 0), 0);
    Click(control, 0, 4);
    EXPECT_EQ(Opened(1), Paths{folder_ + "\\once.kmk"});
}

// A link without a target of its own opens the text it shows; a text without
// a three-letter extension falls back to ".htm", whose open command is the
// recorder while the test runs.
TEST_F(LinkClickTest, ALinkWithoutTargetOpensItsVisibleText) {
    HWND control = RichText();
    SetMarkupText(control, "<link=>guide.kmk</link> and <link=#InstallDir#\\nowhere>docs</link>");
    Click(control, 0, 9);
    EXPECT_EQ(Opened(1), Paths{"guide.kmk"});
    Click(control, 14, 18);
    EXPECT_EQ(Opened(1), Paths{folder_ + "\\nowhere"});
}

// Emptying the registry forgets every target: the same click then opens what
// the link shows.
TEST_F(LinkClickTest, ClearLinksForgetsTheTargetsOfThePage) {
    HWND control = RichText();
    SetMarkupText(control, "<link=#InstallDir#\\a.kmk>b.kmk</link>");
    EXPECT_NE(FindLinkTarget(control, 0), nullptr);
    const int32_t live = g_allocationProbe.live;
    ClearLinks();
    EXPECT_LT(g_allocationProbe.live, live);
    EXPECT_EQ(FindLinkTarget(control, 0), nullptr);
    Click(control, 0, 5);
    EXPECT_EQ(Opened(1), Paths{"b.kmk"});
}

// The control itself, clicked with the mouse, sends the notification that
// opens the link.
TEST_F(LinkClickTest, AMouseClickOnTheControlOpensTheLink) {
    ShowWindow(parent_, SW_SHOWNOACTIVATE);
    HWND control = RichText();
    SetMarkupText(control, "Click <link=#InstallDir#\\clicked.kmk>here</link> please");
    POINTL at = {};
    SendMessageA(control, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 7);
    const LPARAM point = MAKELPARAM(at.x + 2, at.y + 4);
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(control, WM_LBUTTONUP, 0, point);
    EXPECT_EQ(Opened(1), Paths{folder_ + "\\clicked.kmk"});
}
