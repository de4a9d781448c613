// The standard pages of the real setup program: the licence agreement, the
// choice of a variant with its language, the End page's offers, the restart
// question after a file in use, and preview mode.
#include <gtest/gtest.h>

#include "tests/windows/test_support.h"
#include "tests/windows/wizard/wizard_fixture.h"

using namespace wizardtest;
using enginetest::Content;
using enginetest::Exists;
using enginetest::ReadBytes;

namespace {

// The exit code expected once the restart question has been answered, whether by Exit or by
// Restart; -2 cast to DWORD is 0xFFFFFFFE, the value ExitCode reports.
const DWORD kRestartExit = static_cast<DWORD>(-2);

// The folder ends with a backslash so file names can be appended directly; callers drop the last
// character where the bare path is needed.
std::string Folder(const std::string& name) { return wintest::TestFolder() + name + "\\"; }

// IsWindowEnabled returns any nonzero value for true, so it is compared with 0 rather than with
// TRUE.
bool Enabled(const ui::Setup& s, int id) { return IsWindowEnabled(ui::BarButton(s, id)) != 0; }

// Only BST_CHECKED counts; an indeterminate button reads as unchecked.
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

std::string BodyText(HWND page, int id) { return ui::WithoutTags(ui::Text(GetDlgItem(page, id))); }

// State handed to Match through EnumWindows' LPARAM: id is the setup's process to match, and found
// stays nullptr until a window matches.
struct WindowSearch {
    DWORD id;
    HWND found;
};

// (A window enumeration callback is stdcall on i686, which a lambda cannot be.)
BOOL CALLBACK Match(HWND w, LPARAM l) {
    WindowSearch& f = *reinterpret_cast<WindowSearch*>(l);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    // A visible standard dialog (#32770) of that process with controls 1000, OK and Cancel is
    // taken as the restart question; a later match overwrites an earlier one.
    if (owner == f.id && IsWindowVisible(w) && ui::ClassOf(w) == "#32770" && GetDlgItem(w, 1000) &&
        GetDlgItem(w, IDOK) && GetDlgItem(w, IDCANCEL))
        f.found = w;
    // Returning FALSE once a window is found stops the enumeration.
    return f.found == nullptr;
}

// The restart question: a dialog of the program with the explanation in 1000.
HWND FindRestartQuestion(const ui::Setup& s) {
    // EnumWindows visits only top-level windows, so nullptr means no such dialog is up yet;
    // callers poll this through WaitFor.
    WindowSearch search{s.id, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// On every showing, 1003 is checked and 1002 is clear, so Next is disabled while Back and Cancel
// stay usable.
void ExpectFreshLicence(const ui::Setup& s, HWND page) {
    EXPECT_TRUE(Checked(page, 1003));
    EXPECT_FALSE(Checked(page, 1002));
    EXPECT_FALSE(Enabled(s, kIdNext));
    EXPECT_TRUE(Enabled(s, kIdBack));
    EXPECT_TRUE(Enabled(s, kIdCancel));
}

// Clicks a choice and waits until Next's state matches nextEnabled; false means WaitFor gave up,
// which callers turn into a failed ASSERT.
bool Choose(const ui::Setup& s, HWND page, int id, bool nextEnabled) {
    ui::Click(GetDlgItem(page, id));
    return ui::WaitFor(s, "Next to follow the choice of " + std::to_string(id),
                       [&] { return Enabled(s, kIdNext) == nextEnabled; });
}

TEST(StandardPages, LicenceHoldsNextBackUntilAgreedAndStartsAgainOnEachShowing) {
    WizardProduct product(Folder("licence"));
    product.variant().pageSequence = {kPageWelcome, kPageLicence, kPageConfirmation};
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("licence.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Licence");
    ASSERT_TRUE(page);
    ExpectFreshLicence(s, page);
    // Agreeing (1002) enables Next, disagreeing (1003) disables it again, and agreeing once more
    // re-enables it.
    ASSERT_TRUE(Choose(s, page, 1002, true));
    ASSERT_TRUE(Choose(s, page, 1003, false));
    ASSERT_TRUE(Choose(s, page, 1002, true));

    // Leaving by Back after agreeing and returning by Next must reset the page to its fresh state.
    ASSERT_TRUE(Press(s, kIdBack, "Welcome"));
    page = Press(s, kIdNext, "Licence");
    ASSERT_TRUE(page);
    ExpectFreshLicence(s, page);
    ASSERT_TRUE(Choose(s, page, 1002, true));
    ASSERT_TRUE(Press(s, kIdNext, "Confirmation"));
    // Coming back from Confirmation resets it too, although the user had agreed before moving on.
    page = Press(s, kIdBack, "Licence");
    ASSERT_TRUE(page);
    ExpectFreshLicence(s, page);
}

// Two variants in two languages: each with its own file.
std::string TwoLanguages(WizardProduct& product) {
    product.config.pages[kPageVersionChoice] =
        kpack::StandardPage(kPageVersionChoice, kClientWidth, kClientHeight, kBarHeight, 2);
    product.files.Add("english.txt", Content("English"));
    product.files.Add("french.txt", Content("Francais"));
    // French starts as a copy of English, so both share the page sequence and differ only in name,
    // the texts overridden below and the button labels.
    kpack::VariantRecordInput english = product.variant();
    english.variantName = "English";
    english.pageSequence = {kPageVersionChoice, kPageConfirmation, kPageProgress, kPageEnd};
    english.sections[kSectionConfirmation][3] = "Into %s now";
    kpack::VariantRecordInput french = english;
    french.variantName = "Francais";
    french.sections[kSectionVersionChoice][1] = "Choisir";
    french.sections[kSectionVersionChoice][2] = "Choisissez une version";
    french.sections[kSectionConfirmation][3] = "Dans %s maintenant";
    french.sections[kSectionButtons] = {"< Retour", "Suivant >", "Quitter",   "Installer",
                                        "OK",       "Annuler",   "Redemarrer"};
    fixture::PackageBuilder b;
    b.Config(product.config);
    // Each variant's file list holds only its own file, so the file that lands in the target shows
    // which variant was installed.
    b.Variant(english).Chunk(kChunkFileList, kpack::BuildFileList({product.files.entries[0]}));
    b.Variant(french).Chunk(kChunkFileList, kpack::BuildFileList({product.files.entries[1]}));
    b.archive = product.files.archive;
    return wintest::WriteSetup("languages.exe", b);
}

TEST(StandardPages, ChoosingAVariantSwitchesTheLanguageAtOnceAndInstallsItsFiles) {
    const std::string target = Folder("languages");
    WizardProduct product(target);
    ui::Setup s;
    HWND page = StartAt(s, TwoLanguages(product), "Version");
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Text(GetDlgItem(page, 1021)), "English");
    EXPECT_EQ(ui::Text(GetDlgItem(page, 1022)), "Francais");
    EXPECT_TRUE(Checked(page, 1021));
    EXPECT_EQ(BodyText(page, 1000), "Version text 2");
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdNext)), "Next >");

    // Choosing 1022 must relabel the page and the button bar while the wizard stays on the same
    // page.
    ui::Click(GetDlgItem(page, 1022));
    ASSERT_TRUE(ui::WaitFor(s, "the French texts",
                            [&] { return BodyText(page, 1000) == "Choisissez une version"; }));
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdNext)), "Suivant >");
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdCancel)), "Quitter");
    EXPECT_EQ(BodyText(page, 1001), "Version text 3");
    // The header band keeps its title until the next page.
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(ui::HeaderBand(s), kIdPageSubtitle))),
              "Version subtitle");

    HWND confirmation = Press(s, kIdNext, "Confirmation");
    ASSERT_TRUE(confirmation);
    // The confirmation text's %s receives the folder without its trailing backslash, e.g. "Dans
    // C:\...\languages maintenant".
    std::string folder = target.substr(0, target.size() - 1);
    EXPECT_EQ(BodyText(confirmation, 1001), "Dans " + folder + " maintenant");
    EXPECT_EQ(ui::Text(ui::BarButton(s, kIdNext)), "Installer");
    ui::Click(ui::BarButton(s, kIdNext));
    ASSERT_TRUE(ui::WaitForPage(s, "End"));
    ui::Click(ui::BarButton(s, kIdCancel));
    EXPECT_EQ(s.ExitCode(), 0u);
    // Only the chosen variant's file is installed; english.txt must be absent.
    EXPECT_EQ(ReadBytes(target + "french.txt"), Content("Francais"));
    EXPECT_FALSE(Exists(target + "english.txt"));
}

// One row per combination of End-page flags and second text, with the layout the page should show
// for it.
struct EndCase {
    const char* name;
    uint16_t variantFlags;
    bool secondText;  // (6, 3) set
    bool button;      // the documents button is offered
    bool boxMovesUp;  // the check box takes the button's place
};

TEST(StandardPages, TheEndPageOffersTheDocumentsButtonAndTheRunBoxAsTheVariantAsks) {
    // The box moves up only when there is no documents button and the second text is empty; the
    // body texts then shift up one control, so 1001 shows "End text 4" and 1002 is empty.
    const EndCase cases[] = {
        {"both", kDocumentationButton | kLaunchCheckBox, true, true, false},
        {"box only", kLaunchCheckBox, true, false, false},
        {"box only without a second text", kLaunchCheckBox, false, false, true},
        {"neither", 0, true, false, false},
    };
    int n = 0;
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and exe name, so one case's files cannot satisfy another's
        // checks.
        const std::string name = "end-offers-" + std::to_string(n++);
        WizardProduct product(Folder(name));
        product.files.Add("readme.txt", Content("Hello"));
        product.variant().variantFlags = c.variantFlags;
        product.variant().pageSequence = {kPageWelcome, kPageProgress, kPageEnd};
        std::vector<std::string>& end = product.variant().sections[kSectionEnd];
        end[6] = "Read the documents";
        end[7] = "Start the product";
        // Emptying end[3] removes the second text, which is what lets the box take the button's
        // place in the third case.
        if (!c.secondText) end[3] = "";
        ui::Setup s;
        ASSERT_TRUE(StartAt(s, product.Write(name + ".exe"), "Welcome"));
        ui::Click(ui::BarButton(s, kIdNext));
        HWND page = ui::WaitForPage(s, "End");
        ASSERT_TRUE(page);
        // Both controls exist whatever the flags; the flags decide only which of them are visible.
        HWND button = GetDlgItem(page, 1014), box = GetDlgItem(page, 1015);
        ASSERT_TRUE(button && box);
        const bool boxShown = (c.variantFlags & kLaunchCheckBox) != 0;
        EXPECT_EQ(IsWindowVisible(button) != 0, c.button);
        EXPECT_EQ(IsWindowVisible(box) != 0, boxShown);
        if (c.button) EXPECT_EQ(ui::Text(button), "Read the documents");
        if (boxShown) {
            EXPECT_EQ(ui::Text(box), "Start the product");
            // The run box starts checked whenever it is shown.
            EXPECT_TRUE(Checked(page, 1015));
        }
        EXPECT_EQ(ui::PlaceOf(box).top == ui::PlaceOf(button).top, c.boxMovesUp);
        EXPECT_EQ(BodyText(page, 1001), c.boxMovesUp ? "End text 4" : "End text 3");
        EXPECT_EQ(BodyText(page, 1002), c.boxMovesUp ? "" : "End text 4");
        EXPECT_EQ(BodyText(page, 1003), "");
        if (boxShown) {
            // Clearing the box and pressing the documents button must both leave the wizard on the
            // End page.
            ui::Click(box);
            ASSERT_TRUE(ui::WaitFor(s, "the box cleared", [&] { return !Checked(page, 1015); }));
        }
        if (c.button) ui::Click(button);
        EXPECT_EQ(ui::Page(s), page);  // neither leaves the page
        ui::Click(ui::BarButton(s, kIdCancel));
        EXPECT_EQ(s.ExitCode(), 0u);
    }
}

TEST(StandardPages, AFileInUseAsksForARestartAndExitLeavesThePendingRename) {
    const std::string target = Folder("in-use");
    WizardProduct product(target);
    product.files.Add("busy.txt", Content("new contents"));
    product.variant().pageSequence = {kPageWelcome, kPageProgress, kPageEnd};
    product.variant().variantFlags = kLaunchCheckBox;
    product.variant().sections[kSectionEnd][7] = "Start the product";
    product.variant().sections[kSectionEnd][8] = "Restart to finish.";
    // busy.txt gets "old" first, then is held open for reading with only FILE_SHARE_READ, so setup
    // cannot overwrite it while the test runs.
    CreateDirectoryA(target.c_str(), nullptr);
    {
        HANDLE file = CreateFileA((target + "busy.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, "old", 3, &written, nullptr);
        CloseHandle(file);
    }
    HANDLE held = CreateFileA((target + "busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("in-use.exe"), "Welcome"));
    ui::Click(ui::BarButton(s, kIdNext));
    HWND end = ui::WaitForPage(s, "End");
    ASSERT_TRUE(end);
    EXPECT_EQ(BodyText(end, 1000), "End text 2");
    // A restart is pending: programs are not offered to run now.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(end, 1015)));
    // Cancel on the End page raises the restart question rather than ending at once.
    ui::Click(ui::BarButton(s, kIdCancel));
    HWND question = nullptr;
    ASSERT_TRUE(ui::WaitFor(s, "the restart question",
                            [&] { return (question = FindRestartQuestion(s)) != nullptr; }));
    EXPECT_EQ(ui::Text(question), "Wizard Fixture Setup");
    EXPECT_EQ(ui::Text(GetDlgItem(question, 1000)), "Restart to finish.");
    EXPECT_EQ(ui::Text(GetDlgItem(question, IDOK)), "Restart");
    EXPECT_EQ(ui::Text(GetDlgItem(question, IDCANCEL)), "Exit");
    // Answering Exit still ends with kRestartExit; once the handle is closed the file still holds
    // "old", and the new contents wait under busy.$$A in the upper-case pending-rename list.
    ui::Answer(question, IDCANCEL);
    EXPECT_EQ(s.ExitCode(), kRestartExit);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(target + "busy.txt"), Content("old"));
    const std::string pending = wintest::PendingRenames();
    EXPECT_NE(pending.find("IN-USE\\BUSY.$$A"), std::string::npos) << pending;
    DeleteFileA((target + "busy.$$A").c_str());  // the restart never comes for this test
}

// Every file and folder under `root` with its size, one a line.
void ListTree(const std::string& root, std::string& out) {
    // root must end with a backslash; entries are listed depth-first in FindFirstFile order with
    // only the low 32 bits of each size, and a missing folder adds nothing.
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((root + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = found.cFileName;
        // Skipping "." and ".." keeps the recursion from revisiting the same folder or climbing to
        // its parent.
        if (name == "." || name == "..") continue;
        out += root + name + " " + std::to_string(found.nFileSizeLow) + "\n";
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(root + name + "\\", out);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// The preview runs with a temp folder of its own, so that anything it leaves
// there is told apart from the files of the tests that run beside it.
class PrivateTemp {
  public:
    // Points TMP and TEMP of this process at the private folder, creating the folder first if it
    // does not exist.
    explicit PrivateTemp(const std::string& folder) : path(folder) {
        CreateDirectoryA(path.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", path.c_str());
        SetEnvironmentVariableA("TEMP", path.c_str());
    }
    // Restores both variables to the temp path recorded before the constructor body changed them.
    ~PrivateTemp() {
        SetEnvironmentVariableA("TMP", saved.c_str());
        SetEnvironmentVariableA("TEMP", saved.c_str());
    }
    const std::string path;

  private:
    // saved is initialised before the constructor body runs, so it records the temp path as it was
    // before TMP and TEMP were changed.
    const std::string saved = TempPath();
    static std::string TempPath() {
        char temp[MAX_PATH];
        DWORD n = GetTempPathA(sizeof temp, temp);
        // GetTempPathA ends the path with a backslash; it is dropped so the restored value has the
        // same form as the one set.
        if (n > 0 && temp[n - 1] == '\\') temp[n - 1] = 0;
        return temp;
    }
};

// The pending renames (as PendingRenames gives them: upper case, each path
// ended by '|') that lie in `folder`.
std::string PendingFor(std::string folder) {
    // PendingRenames gives paths in upper case, so the folder is upper-cased to be found in them.
    for (char& c : folder) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const std::string all = wintest::PendingRenames();
    std::string mine;
    // Each hit is cut up to the next '|' and kept with a '|'; e.g. all = "C:\A\X|C:\B\Y|" with
    // folder "C:\A" gives "C:\A\X|".
    for (size_t at = 0; (at = all.find(folder, at)) != std::string::npos; at += folder.size())
        mine += all.substr(at, all.find('|', at) - at) + "|";
    return mine;
}

TEST(StandardPages, PreviewShowsOnePageAndInstallsNothing) {
    const uint8_t pages[] = {kPageFolder, kPageConfirmation, kPageProgress, kPageEnd};
    for (uint8_t type : pages) {
        SCOPED_TRACE(PageTitle(type));
        const std::string target = Folder("preview-" + std::to_string(type));
        WizardProduct product(target);
        product.files.Add("readme.txt", Content("Hello"));
        // Sets this file's run-stage bits to 2, on top of the flags the file already has.
        product.files.Add("run.txt", Content("Run")).flags |= 2u << kRunStageShift;
        // This End text makes the End page ask for a restart, which the End case below answers.
        product.variant().sections[kSectionEnd][9] = "Restart please";
        product.variant().pageSequence = {kPageWelcome, kPageFolder, kPageConfirmation,
                                          kPageProgress, kPageEnd};
        fixture::PackageBuilder b;
        b.Config(product.config).Variant(product.variant());
        // The preview chunk holds the page type followed by three zero bytes.
        b.Chunk(kChunkPagePreview, {type, 0, 0, 0});
        b.Chunk(kChunkFileList, kpack::BuildFileList(product.files.entries));
        b.archive = product.files.archive;
        const std::string exe = wintest::WriteSetup("preview.exe", b);
        // Where an installation would leave traces: the product's folder, the
        // temp folder and the restart-time renames.
        PrivateTemp temp(wintest::TestFolder() + "preview-temp-" + std::to_string(type));
        std::string before;
        // Snapshot of the private temp folder, compared after the wizard ends.
        ListTree(temp.path + "\\", before);

        ui::Setup s;
        ASSERT_TRUE(ui::Start(s, exe));
        HWND page = ui::WaitForPage(s, PageTitle(type));
        ASSERT_TRUE(page);
        // Whatever button ends the page, the wizard ends after it, unasked.
        const bool next = type == kPageFolder || type == kPageConfirmation;
        ui::Click(ui::BarButton(s, next ? kIdNext : kIdCancel));
        if (type == kPageEnd) {
            // The End page asks for the restart its text calls for; even the
            // answer Restart restarts nothing in a preview.
            HWND question = nullptr;
            ASSERT_TRUE(ui::WaitFor(s, "the restart question", [&] {
                return (question = FindRestartQuestion(s)) != nullptr;
            }));
            // Restart is answered here; the ListTree comparison and the pending-rename and target
            // checks below still require that nothing was installed.
            ui::Answer(question, IDOK);
            EXPECT_EQ(s.ExitCode(), kRestartExit);
        } else {
            // Every other previewed page must end the program with exit code 0.
            EXPECT_EQ(s.ExitCode(), 0u);
        }
        std::string after;
        ListTree(temp.path + "\\", after);
        EXPECT_EQ(before, after);
        // The target is checked without its trailing backslash, the form used in the
        // pending-rename list.
        EXPECT_EQ(PendingFor(target.substr(0, target.size() - 1)), "");
        EXPECT_EQ(PendingFor(temp.path), "");
        EXPECT_FALSE(Exists(target));
    }
}

}  // namespace
