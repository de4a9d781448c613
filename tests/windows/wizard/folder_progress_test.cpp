// The Folder and Progress pages of the real setup program, driven through
// their windows: choosing and checking the folder, the live progress display,
// and Cancel while the files are installed.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/package_digest.h"
#include "tests/windows/test_support.h"
#include "tests/windows/wizard/wizard_fixture.h"
#include "tools/pack/file_list_record.h"

using namespace wizardtest;
using enginetest::Content;
using enginetest::Exists;
using enginetest::ReadBytes;

namespace {

// Control IDs of the Folder page: the folder's edit box, the Browse button, and the Needed and
// Available space displays.
enum : int { kFolderEdit = 1004, kBrowse = 1005, kNeeded = 1016, kAvailable = 1019 };
// Control IDs of the Progress page: the name of the file being installed, the progress bar, and
// the percent text.
enum : int { kCurrentFile = 1008, kBar = 1009, kPercent = 1010 };

// Always ends in a backslash, so callers can add a file name straight on; CreateDirectoryA calls
// pass it through WithoutBackslash.
std::string Folder(const std::string& name) { return wintest::TestFolder() + name + "\\"; }
// Drops at most one trailing backslash: "C:\a\\" becomes "C:\a\". That is why the test that types
// two backslashes compares against a single WithoutBackslash.
std::string WithoutBackslash(std::string folder) {
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

// The Folder page's product: Welcome, Folder, Confirmation, Progress, End,
// an editable folder and the texts of every folder question.
WizardProduct FolderProduct(const std::string& target) {
    // Starts from the fixture's default product and turns on only what the Folder and Progress
    // tests need.
    WizardProduct product(target);
    kpack::VariantRecordInput& v = product.variant();
    v.variantFlags |= kFolderEditable;
    v.pageSequence = {kPageWelcome, kPageFolder, kPageConfirmation, kPageProgress, kPageEnd};
    std::vector<std::string>& folder = v.sections[kSectionFolder];
    // Sized so that every folder text index below it exists.
    folder.resize(9);
    folder[kFolderNeededLabel] = "Needed:";
    folder[kFolderAvailableLabel] = "Available:";
    folder[kFolderMegabytes] = "%d Mb";
    std::vector<std::string>& general = v.sections[kSectionGeneral];
    general[kTextChecking] = "Checking...";
    general[kTextCreateFolder] = "Create the folder?";
    general[kErrorInvalidFolder] = "Invalid directory.";
    general[kErrorFileInUse] = "%s is in use. Close it and press OK.";
    general[kErrorNotEnoughSpace] = "Not enough space. Continue anyway?";
    general[kErrorRequiredFile] = "The earlier version is missing.";
    general[kTextRunQuestion] = "Run %s now?";
    general[kTextDataErrorQuestion] = "%s is damaged. Continue?";
    return product;
}

// Answers the program's next message box with `answer`; returns its text.
std::string AnswerBox(ui::Setup& s, int answer) {
    // A null box means none appeared in the wait. The empty string then fails the caller's
    // EXPECT_EQ against the expected text.
    HWND box = ui::WaitForMessageBox(s);
    if (!box) return "";
    std::string text = ui::MessageBoxText(box);
    ui::Answer(box, answer);
    // Waits for the box to go away so that the caller's next look at the page or the next box sees
    // the state after the answer.
    ui::WaitFor(s, "the message box to close", [box] { return !IsWindowVisible(box); });
    return text;
}

// Exit from a page before the installation: asked once, and nothing shown
// after the Yes; the run still ends as cancelled.
void LeaveWizard(ui::Setup& s) {
    // Cancel on a page before the installation must ask "Exit the wizard?" first; Yes to that is
    // the only answer given here.
    ui::Click(ui::BarButton(s, kIdCancel));
    EXPECT_EQ(AnswerBox(s, IDYES), "Exit the wizard?");
    HWND notice = nullptr;
    // Stops at whichever comes first: a new message box or the end of the process. An unexpected
    // notice is therefore caught rather than left waiting until the timeout.
    ui::WaitFor(s, "the program to end", [&] {
        notice = ui::FindMessageBox(s);
        return notice || WaitForSingleObject(s.process, 0) == WAIT_OBJECT_0;
    });
    EXPECT_EQ(notice, nullptr) << "after the Yes: " << ui::MessageBoxText(notice);
    // The stray box is still answered so that the process can end and ExitCode has a value to
    // read.
    if (notice) ui::Answer(notice, IDOK);
    EXPECT_EQ(s.ExitCode(), static_cast<DWORD>(kErrorCancelled));
}

void WriteBytes(const std::string& path, const enginetest::Bytes& bytes) {
    // CREATE_ALWAYS replaces any existing file. A failed open ends the calling test through
    // ASSERT_NE.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void TypeFolder(HWND page, const std::string& folder) {
    SendMessageA(GetDlgItem(page, kFolderEdit), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(folder.c_str()));
}

// Names left in `folder` (and below) that are temp files of the installer.
std::vector<std::string> TempFilesIn(const std::string& folder) {
    // Searches sub-folders depth first. A file counts as a temp file when its name contains ".$"
    // anywhere, not only at the end.
    std::vector<std::string> found;
    for (const std::string& name : enginetest::Names(folder)) {
        const std::string path = folder + name;
        if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) {
            for (const std::string& inner : TempFilesIn(path + "\\")) found.push_back(inner);
        } else if (name.find(".$") != std::string::npos) {
            found.push_back(path);
        }
    }
    return found;
}

// ---- The whole road ----

// The number of a space display ("1234 Mb"), or -1 when it shows none.
long MegabytesShown(HWND page, int id) {
    // strtol reads the leading number, and the rest must be exactly " Mb". For example, "1234 Mb"
    // gives 1234, while "1234 MB", "Mb" or an empty text give -1.
    const std::string text = ui::WithoutTags(ui::Text(GetDlgItem(page, id)));
    char* end = nullptr;
    const long n = strtol(text.c_str(), &end, 10);
    return end != text.c_str() && std::string(end) == " Mb" ? n : -1;
}

TEST(FolderProgress, TheChosenFolderIsInstalledWithTheProgressReachingAHundred) {
    const std::string first = Folder("road-default"), chosen = Folder("road-chosen"),
                      changed = Folder("road-changed");
    // The default folder exists, so reaching Confirmation from it would need no creation question.
    CreateDirectoryA(WithoutBackslash(first).c_str(), nullptr);
    WizardProduct product = FolderProduct(first);
    product.files.Add("readme.txt", Content("Road"));
    product.files.Add("data\\deep\\folder\\with\\a\\long\\name\\big.bin",
                      enginetest::RandomBytes(300000, 5), kpack::Method::kBzip2);
    // Asked about at the completion, while the Progress page still shows.
    product.files.Add("tool.exe", Content("not a program")).flags |=
        kAskBeforeRun | (1u << kRunStageShift);
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("road.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Text(GetDlgItem(page, kFolderEdit)), WithoutBackslash(first));
    EXPECT_EQ(ui::Text(GetDlgItem(page, kBrowse)), "...");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kBrowse)));
    // The three files add up to roughly 0.3 MB of declared size, yet the display reads 1 Mb.
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(page, kNeeded))), "1 Mb");
    const long available = MegabytesShown(page, kAvailable);
    EXPECT_GT(available, 0);
    // A drive that does not exist has nothing available, at once.
    TypeFolder(page, "Q:\\nowhere");
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(page, kAvailable))), "0 Mb");

    // A folder chosen, then changed again after Back from the next page.
    CreateDirectoryA(WithoutBackslash(chosen).c_str(), nullptr);
    TypeFolder(page, WithoutBackslash(chosen));
    // The same drive again; other programs may have written a little meanwhile.
    EXPECT_NEAR(MegabytesShown(page, kAvailable), available, 256);
    ASSERT_TRUE(Press(s, kIdNext, "Confirmation"));
    page = Press(s, kIdBack, "Folder");
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Text(GetDlgItem(page, kFolderEdit)), WithoutBackslash(chosen));
    // changed already ends in a backslash, so the typed text ends in two of them.
    TypeFolder(page, changed + "\\");  // typed with two backslashes at the end
    ui::Click(ui::BarButton(s, kIdNext));
    // changed was never created, so Next first asks to create it. Yes moves on to Confirmation
    // without making it yet.
    EXPECT_EQ(AnswerBox(s, IDYES), "Create the folder?");
    ASSERT_TRUE(ui::WaitForPage(s, "Confirmation"));
    // Shown again as the installation keeps it, without the backslashes.
    page = Press(s, kIdBack, "Folder");
    ASSERT_TRUE(page);
    EXPECT_EQ(ui::Text(GetDlgItem(page, kFolderEdit)), WithoutBackslash(changed));
    ASSERT_TRUE(Press(s, kIdNext, "Confirmation"));
    ui::Click(ui::BarButton(s, kIdNext));

    // The completion's question comes once every file is in place.
    HWND box = ui::WaitForMessageBox(s);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::MessageBoxText(box), "Run tool.exe now?");
    HWND progress = ui::Page(s);
    EXPECT_EQ(ui::WithoutTags(
                  ui::Text(ui::HeaderBand(s) ? GetDlgItem(ui::HeaderBand(s), 1046) : nullptr)),
              "Progress");
    EXPECT_EQ(ui::Text(GetDlgItem(progress, kPercent)), "100%");
    EXPECT_EQ(SendMessageA(GetDlgItem(progress, kBar), PBM_GETPOS, 0, 0), 100);
    EXPECT_NE(ui::Text(GetDlgItem(progress, kCurrentFile)).find("tool.exe"), std::string::npos);
    ui::Answer(box, IDNO);

    HWND end = ui::WaitForPage(s, "End");
    ASSERT_TRUE(end);
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(end, 1000))), "End text 2");
    ui::Click(ui::BarButton(s, kIdCancel));
    EXPECT_EQ(s.ExitCode(), 0u);
    // Files end up only in the last folder typed; the default and first chosen folders get none.
    EXPECT_EQ(ReadBytes(changed + "readme.txt"), Content("Road"));
    EXPECT_TRUE(Exists(changed + "data\\deep\\folder\\with\\a\\long\\name\\big.bin"));
    EXPECT_FALSE(Exists(first + "readme.txt"));
    EXPECT_FALSE(Exists(chosen + "readme.txt"));
}

TEST(FolderProgress, TheCurrentFileIsShownShortened) {
    const std::string target = Folder("shown");
    CreateDirectoryA(WithoutBackslash(target).c_str(), nullptr);
    WizardProduct product = FolderProduct(target);
    product.variant().pageSequence = {kPageWelcome, kPageProgress, kPageEnd};
    // The path is deep enough that the current-file display cannot show it in full.
    product.files.Add("a folder\\another folder\\third\\tool.exe", Content("x")).flags |=
        kAskBeforeRun | (1u << kRunStageShift);
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("shown.exe"), "Welcome"));
    ui::Click(ui::BarButton(s, kIdNext));
    HWND box = ui::WaitForMessageBox(s);
    ASSERT_TRUE(box);
    EXPECT_EQ(ui::MessageBoxText(box), "Run tool.exe now?");
    const std::string shown = ui::Text(GetDlgItem(ui::Page(s), kCurrentFile));
    // rfind(x, 0) == 0 tests for a prefix: the shown text must start with the target's first three
    // characters, its drive and root, such as "C:\".
    EXPECT_EQ(shown.rfind(target.substr(0, 3), 0), 0u) << shown;
    // The middle folders are replaced by "\...\" while the file name itself is kept.
    EXPECT_NE(shown.find("\\...\\tool.exe"), std::string::npos) << shown;
    EXPECT_LT(shown.size(), (target + "a folder\\another folder\\third\\tool.exe").size());
    ui::Answer(box, IDNO);
    ASSERT_TRUE(ui::WaitForPage(s, "End"));
    ui::Click(ui::BarButton(s, kIdCancel));
    EXPECT_EQ(s.ExitCode(), 0u);
}

// ---- The checks of Next ----

TEST(FolderProgress, EachCheckOfNextTellsWhyAndKeepsThePage) {
    const std::string target = Folder("checks");
    const std::string required = Folder("checks-required");
    CreateDirectoryA(WithoutBackslash(target).c_str(), nullptr);
    CreateDirectoryA(WithoutBackslash(required).c_str(), nullptr);
    WizardProduct product = FolderProduct(target);
    // A wildcard pattern: any .dat file in the required folder satisfies the check, and none
    // exists at first.
    product.config.requiredFile = required + "*.dat";
    kpack::FileEntryInput& held = product.files.Add("held.txt", Content("new"));
    // Only files flagged this way are checked for being open before Next moves on.
    held.flags |= kCheckInUse;
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("checks.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    // Presses Next, answers the single box with OK, and checks that the page did not change.
    auto staysWith = [&](const std::string& expected) {
        HWND before = ui::Page(s);
        ui::Click(ui::BarButton(s, kIdNext));
        EXPECT_EQ(AnswerBox(s, IDOK), expected);
        EXPECT_EQ(ui::Page(s), before);
    };

    // Invalid before anything is offered: no question to create it comes
    // first, and nothing is made.
    const struct {
        const char* what;
        std::string folder;
    } invalid[] = {
        {"an empty folder", ""},
        {"a character Windows forbids in names", target + "Osp<rey|Studio"},
        {"a question mark", target + "what?"},
        {"a colon past the drive", target + "a:b"},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.what);
        TypeFolder(page, c.folder);
        staysWith("Invalid directory.");
    }
    // Each invalid folder lay under target, so an empty target shows that no invalid one was
    // created.
    EXPECT_EQ(enginetest::Names(target), std::vector<std::string>{});
    {
        SCOPED_TRACE("a folder that cannot be made where a file stands, with the reason");
        // A file stands where a folder in the path would have to be made, so the folder cannot be
        // created.
        WriteBytes(target + "plain-file", Content("x"));
        TypeFolder(page, target + "plain-file\\sub");
        HWND before = ui::Page(s);
        ui::Click(ui::BarButton(s, kIdNext));
        const std::string text = AnswerBox(s, IDOK);
        // The message must start with the invalid-folder text, a blank line, the path and a
        // newline; any text after that is expected to be the system's reason.
        EXPECT_EQ(text.rfind("Invalid directory.\n\n" + target + "plain-file\\sub\n", 0), 0u)
            << text;
        EXPECT_GT(text.size(), ("Invalid directory.\n\n" + target + "plain-file\\sub\n").size())
            << "the system's reason follows";
        EXPECT_EQ(ui::Page(s), before);
        // Deleted so that it cannot affect the checks that follow in target.
        DeleteFileA((target + "plain-file").c_str());
    }
    {
        SCOPED_TRACE("the required file is missing, however often Next is pressed");
        TypeFolder(page, WithoutBackslash(target));
        staysWith("The earlier version is missing.");
        // A second press gives the same answer, so a failed check does not pass the next time on
        // its own.
        staysWith("The earlier version is missing.");
        // A base.dat file now matches the required pattern, so this check passes from here on.
        WriteBytes(required + "base.dat", Content("1"));
    }
    {
        SCOPED_TRACE("a file that would be replaced is in use");
        WriteBytes(target + "held.txt", Content("old"));
        // Share mode 0 opens the file exclusively, so the setup program finds it in use while the
        // handle is held.
        HANDLE file = CreateFileA((target + "held.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        staysWith(target + "held.txt is in use. Close it and press OK.");
        CloseHandle(file);
    }
    // Free again: the page moves on.
    ASSERT_TRUE(Press(s, kIdNext, "Confirmation"));
    LeaveWizard(s);
    // The wizard was left before the installation, so the old content was never replaced.
    EXPECT_EQ(ReadBytes(target + "held.txt"), Content("old"));
}

TEST(FolderProgress, AFolderThatDoesNotExistIsAgreedToOnThePageAndMadeOnlyByTheInstallation) {
    const std::string target = Folder("create-me");
    WizardProduct product = FolderProduct(target);
    product.files.Add("readme.txt", Content("made"));
    const std::string exe = product.Write("create.exe");
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, exe, "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    // Two levels that do not exist: neither target nor target\inner is there.
    const std::string nested = target + "inner\\";
    TypeFolder(page, WithoutBackslash(nested));
    ui::Click(ui::BarButton(s, kIdNext));
    // No keeps the page and creates nothing.
    EXPECT_EQ(AnswerBox(s, IDNO), "Create the folder?");
    // The same page, nothing made; the next box is the same question again,
    // so no other message came in between.
    EXPECT_EQ(ui::Page(s), page);
    EXPECT_FALSE(Exists(WithoutBackslash(target)));
    ui::Click(ui::BarButton(s, kIdNext));
    EXPECT_EQ(AnswerBox(s, IDYES), "Create the folder?");
    ASSERT_TRUE(ui::WaitForPage(s, "Confirmation"));
    // Agreed, not made: leaving now leaves no empty folder behind.
    EXPECT_FALSE(Exists(WithoutBackslash(target)));
    LeaveWizard(s);
    // Agreeing on the page alone creates nothing, even after the wizard is left.
    EXPECT_FALSE(Exists(WithoutBackslash(target)));

    // Agreed again, the installation makes it when it starts.
    ui::Setup again;
    ASSERT_TRUE(StartAt(again, exe, "Welcome"));
    page = Press(again, kIdNext, "Folder");
    ASSERT_TRUE(page);
    TypeFolder(page, WithoutBackslash(nested));
    ui::Click(ui::BarButton(again, kIdNext));
    EXPECT_EQ(AnswerBox(again, IDYES), "Create the folder?");
    ASSERT_TRUE(ui::WaitForPage(again, "Confirmation"));
    EXPECT_FALSE(Exists(WithoutBackslash(target)));
    // With Confirmation followed by Progress, pressing Next runs the whole installation before End
    // appears.
    ASSERT_TRUE(Press(again, kIdNext, "End"));
    EXPECT_EQ(ReadBytes(nested + "readme.txt"), Content("made"));
    ui::Click(ui::BarButton(again, kIdCancel));
    EXPECT_EQ(again.ExitCode(), 0u);
}

// The setup program of `product` sealed as kestrel-pack seals it (the digest
// chunk first, its one record covering every byte after it), then a byte of
// its archive flipped: damaged on its way to the user.
std::string WriteDamagedSealed(const WizardProduct& product, const std::string& name) {
    fixture::PackageBuilder b;
    // Reserves zeroed space for a count and one record in the digest chunk; the real values are
    // written into it after Build.
    b.RawChunk(kChunkPackageDigest, 0, enginetest::Bytes(kDigestCountSize + kDigestRecordSize));
    b.Config(product.config).Variant(product.files.variant);
    b.Chunk(kChunkFileList, kpack::BuildFileList(product.files.entries));
    b.archive = product.files.archive;
    b.stub = wintest::StubBytes();
    b.markerOffset = static_cast<uint32_t>(b.stub.size());
    enginetest::Bytes bytes = b.Build();
    // The start of the digest chunk's data: past the stub, the marker and this chunk's header.
    // This relies on the digest chunk being the first one built.
    const size_t body = b.markerOffset + kMarkerLength + kChunkHeaderSize;
    const size_t start = body + kDigestCountSize + kDigestRecordSize;
    WriteU32(&bytes[body], 1);
    WriteU32(&bytes[body + 4], static_cast<uint32_t>(bytes.size() - start));
    // The checksum covers every byte from the end of the digest data to the end of the file, and
    // it is computed before the flip below.
    WriteU32(&bytes[body + 8], PackageCrc32(0, &bytes[start], bytes.size() - start));
    // Flips one bit in the middle of the archive after sealing, so the stored checksum no longer
    // matches the bytes.
    bytes[b.ArchiveLengthOffset() + 4 + product.files.archive.size() / 2] ^= 0x01;
    const std::string path = wintest::TestFolder() + name;
    WriteBytes(path, bytes);
    return path;
}

// Damage is found when the installation starts, before the folder the user
// agreed to is made: the End page says so, nothing is left behind.
TEST(FolderProgress, ADamagedPackageIsReportedOnTheEndPageAndTheAgreedFolderIsNotMade) {
    const std::string target = Folder("damaged-target");
    WizardProduct product = FolderProduct(target);
    // Grown so that the kErrorPackageDamaged index exists before it is assigned.
    product.variant().sections[kSectionGeneral].resize(kErrorPackageDamaged + 1);
    product.variant().sections[kSectionGeneral][kErrorPackageDamaged] = "The package is damaged.";
    product.files.Add("readme.txt", Content("never"));
    product.files.Add("big.bin", enginetest::RandomBytes(100000, 9));
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, WriteDamagedSealed(product, "damaged.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    TypeFolder(page, WithoutBackslash(target));
    ui::Click(ui::BarButton(s, kIdNext));
    EXPECT_EQ(AnswerBox(s, IDYES), "Create the folder?");
    ASSERT_TRUE(ui::WaitForPage(s, "Confirmation"));
    ui::Click(ui::BarButton(s, kIdNext));
    HWND end = ui::WaitForPage(s, "End");
    ASSERT_TRUE(end);
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(end, 1000))), "Failed: The package is damaged.");
    // The damage is found before the agreed folder is created, so target never appears.
    EXPECT_FALSE(Exists(WithoutBackslash(target)));
    ui::Click(ui::BarButton(s, kIdCancel));
    EXPECT_EQ(s.ExitCode(), static_cast<DWORD>(kErrorPackageDamaged));
}

TEST(FolderProgress, NotEnoughSpaceIsAQuestionTheUserMayOverride) {
    const std::string target = Folder("space");
    CreateDirectoryA(WithoutBackslash(target).c_str(), nullptr);
    WizardProduct product = FolderProduct(target);
    // Declared sizes beyond any drive: over four terabytes in all.
    kpack::FileEntryInput huge = product.files.Add("huge.bin", Content("h"));
    huge.fileSize = 0xFFFF0000u;
    for (int i = 0; i < 1100; ++i) {
        // Each added record needs its own path, so the 1100 copies differ only in their name.
        huge.strings[kRelativePath] = "huge" + std::to_string(i) + ".bin";
        product.files.AddRecord(huge);
    }
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("space.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    // 1100 × 0xFFFF0000 bytes is 1100 × 4095.9375 Mb, which is 4505531.25 Mb. The expected 4505532
    // counts the part megabyte as a whole one.
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(page, kNeeded))), "4505532 Mb");
    ui::Click(ui::BarButton(s, kIdNext));
    // No keeps the page; Yes on the next press moves on despite the shortage.
    EXPECT_EQ(AnswerBox(s, IDNO), "Not enough space. Continue anyway?");
    EXPECT_EQ(ui::Page(s), page);
    // The page's texts are back once the check has run.
    EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(page, 1001))), "Folder text 3");
    ui::Click(ui::BarButton(s, kIdNext));
    EXPECT_EQ(AnswerBox(s, IDYES), "Not enough space. Continue anyway?");
    ASSERT_TRUE(ui::WaitForPage(s, "Confirmation"));
    LeaveWizard(s);
}

TEST(FolderProgress, AFolderThatMayNotChangeIsReadOnlyAndStillChecked) {
    // A nested folder that does not exist, so even a folder the user cannot edit still gets the
    // creation question.
    const std::string target = Folder("fixed\\inner");
    WizardProduct product = FolderProduct(target);
    // Clearing the editable flag should make the edit box read-only and disable Browse.
    product.variant().variantFlags &= static_cast<uint16_t>(~kFolderEditable);
    ui::Setup s;
    ASSERT_TRUE(StartAt(s, product.Write("fixed.exe"), "Welcome"));
    HWND page = Press(s, kIdNext, "Folder");
    ASSERT_TRUE(page);
    EXPECT_TRUE(GetWindowLongA(GetDlgItem(page, kFolderEdit), GWL_STYLE) & ES_READONLY);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, kBrowse)));
    ui::Click(ui::BarButton(s, kIdNext));
    EXPECT_EQ(AnswerBox(s, IDYES), "Create the folder?");
    ASSERT_TRUE(ui::WaitForPage(s, "Confirmation"));
    // Agreed to, and made only when the installation starts.
    EXPECT_EQ(GetFileAttributesA(WithoutBackslash(target).c_str()), INVALID_FILE_ATTRIBUTES);
    LeaveWizard(s);
}

// ---- Cancel while installing ----

TEST(FolderProgress, CancelWhileInstallingAsksThenStopsLeavingNothingHalfWritten) {
    // IDNO runs first. Each pass builds its own product in its own folder, so the two passes share
    // no files.
    for (int answer : {IDNO, IDYES}) {
        const bool stop = answer == IDYES;
        SCOPED_TRACE(stop ? "stop" : "go on");
        const std::string target = Folder(stop ? "cancel-stop" : "cancel-go-on");
        CreateDirectoryA(WithoutBackslash(target).c_str(), nullptr);
        WizardProduct product = FolderProduct(target);
        product.variant().pageSequence = {kPageWelcome, kPageProgress, kPageEnd};
        product.files.Add("first.txt", Content("first"));
        // A damaged file: its question holds the file loop while Cancel is
        // pressed, so that Cancel comes while files remain.
        product.files.Add("damaged.txt", Content("damaged")).fileSum ^= 1;
        // Four million bytes keep the installation busy after the damaged file, so the Cancel
        // press comes while files remain.
        const enginetest::Bytes big = enginetest::RandomBytes(4000000, 9);
        product.files.Add("big.bin", big);
        product.files.Add("last.txt", Content("last"));
        ui::Setup s;
        ASSERT_TRUE(
            StartAt(s, product.Write(stop ? "cancel-stop.exe" : "cancel-go-on.exe"), "Welcome"));
        ui::Click(ui::BarButton(s, kIdNext));
        HWND box = ui::WaitForMessageBox(s);
        ASSERT_TRUE(box);
        EXPECT_EQ(ui::MessageBoxText(box), target + "damaged.txt is damaged. Continue?");
        HWND cancel = ui::BarButton(s, kIdCancel);
        // While files are installed, only Cancel is enabled on the button bar.
        EXPECT_FALSE(IsWindowEnabled(ui::BarButton(s, kIdNext)));
        EXPECT_FALSE(IsWindowEnabled(ui::BarButton(s, kIdBack)));
        ui::Answer(box, IDYES);
        // Cancel is clicked straight after Yes, while the file loop resumes. Its question must
        // still come before the remaining files finish.
        ui::Click(cancel);
        ui::WaitFor(s, "the question to close", [box] { return !IsWindowVisible(box); });
        // No is the default button: a stray Enter does not stop the installation.
        HWND question = ui::WaitForMessageBox(s);
        ASSERT_TRUE(question);
        // No must be the default button, so that Enter alone continues the installation.
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(question, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON);
        EXPECT_FALSE(GetWindowLongA(GetDlgItem(question, IDYES), GWL_STYLE) & BS_DEFPUSHBUTTON);
        EXPECT_EQ(AnswerBox(s, answer), "Stop installing?");
        if (stop) {
            EXPECT_EQ(AnswerBox(s, IDOK), "The installation did not complete.");
            EXPECT_EQ(s.ExitCode(), static_cast<DWORD>(kErrorCancelled));
            // Stopping before last.txt means it was never written.
            EXPECT_FALSE(Exists(target + "last.txt"));
            // Finished files stay whole; nothing is half-written.
            if (Exists(target + "big.bin")) EXPECT_EQ(ReadBytes(target + "big.bin"), big);
        } else {
            HWND end = ui::WaitForPage(s, "End");
            ASSERT_TRUE(end);
            EXPECT_EQ(ui::WithoutTags(ui::Text(GetDlgItem(end, 1000))), "End text 2");
            ui::Click(ui::BarButton(s, kIdCancel));
            EXPECT_EQ(s.ExitCode(), 0u);
            EXPECT_EQ(ReadBytes(target + "big.bin"), big);
            EXPECT_EQ(ReadBytes(target + "last.txt"), Content("last"));
        }
        // first.txt was finished before the damaged file's question, so it stays in both passes.
        EXPECT_EQ(ReadBytes(target + "first.txt"), Content("first"));
        // No temp files are left in either pass, whether the installation stopped or went on.
        EXPECT_EQ(TempFilesIn(target), std::vector<std::string>{});
    }
}

}  // namespace
