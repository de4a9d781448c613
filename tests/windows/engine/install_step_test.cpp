// The file loop on files it really installs: which existing files stay and
// which are replaced, files in use, temp names, shared data, deferred files,
// file times, the uninstaller entry and a full disk.
#include "tests/windows/engine/engine_fixture.h"

#include <algorithm>

#include "system/file_system.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/complete_installation.h"
#include "engine/file_placement.h"
#include "engine/install_step.h"
#include "engine/output_file.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "integration/path_variables.h"
#include "package/setup_package.h"
#include "tests/windows/test_support.h"
#include "system/shell_folder.h"

using namespace enginetest;

namespace {

class InstallStepTest : public EngineTest {};

void WriteExisting(const std::string& path, const std::string& text, DWORD attributes = 0) {
    CreateDirectoryA(path.substr(0, path.find_last_of('\\')).c_str(), nullptr);
    fixture::WriteFile(path, Content(text));
    if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

HANDLE Hold(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsReadOnly(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

TEST_F(InstallStepTest, EachEntryEndsWithTheStatusItsDestinationCalledFor) {
    struct Case {
        const char* name;
        const char* existing;  // null: no file there
        DWORD existingAttributes;
        uint32_t flags;
        uint32_t moreFlags;
        uint16_t status;
        const char* after;  // null: no file there afterwards
        bool readOnlyAfter;
    } cases[] = {
        {"absent.txt", nullptr, 0, kOsAll, 0, kStatusInstalled, "new", false},
        {"different.txt", "old", 0, kOsAll, 0, kStatusUpdated, "new", false},
        {"identical.txt", "new", 0, kOsAll, 0, kStatusUpdated, "new", false},
        {"kept.txt", "old", 0, kOsAll | kOnlyIfAbsent, 0, kStatusKept, "old", false},
        {"only-if-absent.txt", nullptr, 0, kOsAll | kOnlyIfAbsent, 0, kStatusInstalled, "new",
         false},
        {"read-only.txt", "old", FILE_ATTRIBUTE_READONLY, kOsAll, 0, kStatusUpdated, "new", true},
        {"made-read-only.txt", nullptr, 0, kOsAll, kSetReadOnly, kStatusInstalled, "new", true},
        {"other-system.txt", nullptr, 0, kOsWindows95 | kOsWindows98, 0, kStatusNone, nullptr,
         false},
        {"setup-folder.txt", nullptr, 0, kOsAll | kStayInSetupFolder, 0, kStatusNone, nullptr,
         false},
        {"sub\\deeper\\nested.txt", nullptr, 0, kOsAll, 0, kStatusInstalled, "new", false},
    };
    Product product(folder_);
    for (const Case& c : cases) {
        kpack::FileEntryInput& e = product.Add(c.name, Content("new"));
        e.flags = c.flags;
        e.moreFlags = c.moreFlags;
        if (c.existing) WriteExisting(folder_ + c.name, c.existing, c.existingAttributes);
    }
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(g_runState.restartState, 0);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string path = folder_ + c.name;
        EXPECT_EQ(Status(i), c.status);
        if (c.after)
            EXPECT_EQ(ReadBytes(path), Content(c.after));
        else
            EXPECT_FALSE(Exists(path));
        EXPECT_EQ(IsReadOnly(path), c.readOnlyAfter);
    }
    // No temp file is left anywhere.
    for (const std::string& name : Names(folder_))
        EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
}

TEST_F(InstallStepTest, ZeroLengthAndSharedDataAndLogOnlyEntries) {
    Product product(folder_);
    product.Add("empty.dat", Bytes{});
    kpack::FileEntryInput& first =
        product.Add("first.bin", RandomBytes(70000, 1), kpack::Method::kBzip2);
    kpack::FileEntryInput copy = first;  // the same stored copy under another name
    copy.strings[kRelativePath] = "copy\\second.bin";
    product.AddRecord(copy);
    kpack::FileEntryInput logOnly;
    logOnly.flags = kOsAll | kLogOnly;
    logOnly.strings[kRelativePath] = "logs\\later.log";
    product.AddRecord(logOnly);
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_TRUE(Exists(folder_ + "empty.dat"));
    EXPECT_TRUE(ReadBytes(folder_ + "empty.dat").empty());
    EXPECT_EQ(ReadBytes(folder_ + "first.bin"), RandomBytes(70000, 1));
    EXPECT_EQ(ReadBytes(folder_ + "copy\\second.bin"), RandomBytes(70000, 1));
    EXPECT_TRUE(Exists(folder_ + "logs"));
    EXPECT_FALSE(Exists(folder_ + "logs\\later.log"));
}

TEST_F(InstallStepTest, AnIdenticalFileInUseStaysWithoutARestart) {
    Product product(folder_);
    product.Add("busy.txt", Content("same contents"));
    Load(product);
    WriteExisting(folder_ + "busy.txt", "same contents");
    HANDLE held = Hold(folder_ + "busy.txt");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunInstallation();
    CloseHandle(held);
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(0), kStatusUpdated);
    EXPECT_EQ(g_runState.restartState, 0);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"busy.txt"});
}

TEST_F(InstallStepTest, AChangedFileInUseIsReplacedAtRestartUnderTheNextFreeTempName) {
    Product product(folder_);
    product.Add("busy.txt", Content("new contents"));
    Load(product);
    WriteExisting(folder_ + "busy.txt", "old contents");
    // Two temp names are held by someone else: the engine must go on to ".$$C".
    WriteExisting(folder_ + "busy.$$A", "not ours A");
    WriteExisting(folder_ + "busy.$$B", "not ours B");
    HANDLE heldA = Hold(folder_ + "busy.$$A"), heldB = Hold(folder_ + "busy.$$B");
    HANDLE held = Hold(folder_ + "busy.txt");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunInstallation();
    CloseHandle(held);
    CloseHandle(heldA);
    CloseHandle(heldB);
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(0), kStatusAtRestart);
    EXPECT_EQ(g_runState.restartState, 1);
    EXPECT_EQ(ReadBytes(folder_ + "busy.txt"), Content("old contents"));
    EXPECT_EQ(ReadBytes(folder_ + "busy.$$A"), Content("not ours A"));
    EXPECT_EQ(ReadBytes(folder_ + "busy.$$B"), Content("not ours B"));
    EXPECT_EQ(ReadBytes(folder_ + "busy.$$C"), Content("new contents"));
    std::string pending = wintest::PendingRenames();
    EXPECT_NE(pending.find("BUSY.$$C"), std::string::npos) << pending;
    DeleteFileA((folder_ + "busy.$$C").c_str());  // the restart never comes for this test
}

TEST_F(InstallStepTest, TempFilesLeftByKilledRunsAreRemovedNotPiledUp) {
    // A run killed while writing leaves its partial temp file; 26 of them used
    // to take every name, after which the file could never be installed again.
    Product product(folder_);
    product.Add("app.dll", Content("new contents"));
    Load(product);
    WriteExisting(folder_ + "app.dll", "old contents");
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        WriteExisting(folder_ + "app.$$" + letter, std::string("partial ") + letter);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0) << g_engine.errorDetail;
    EXPECT_EQ(ReadBytes(folder_ + "app.dll"), Content("new contents"));
    // The leftover under the first name was removed to take its name; the
    // others stay until a later run needs theirs, but none is added.
    std::vector<std::string> names = Names(folder_);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("app.$$A")), 0);
    EXPECT_EQ(names.size(), 26u);
}

std::string g_scratchFolder;
bool ScratchFolder(int, char* out) {
    lstrcpyA(out, g_scratchFolder.c_str());
    return true;
}

// The folders of a destination are looked at for every file, not remembered:
// one removed by someone else between two files is made again. Nothing of the
// installation's is held open in them, and a file in the way of a level stops
// the path there.
TEST_F(InstallStepTest, TheFoldersOfADestinationAreMadeWheneverTheyAreMissing) {
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    char before[MAX_PATH] = {}, after[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof before, before);
    const std::string deepest = folder_ + "a\\b\\c";
    ASSERT_TRUE(CreateFolderPath((deepest + "\\first.txt").c_str()));
    EXPECT_TRUE(Exists(deepest));
    ASSERT_TRUE(RemoveDirectoryA(deepest.c_str()));
    ASSERT_TRUE(RemoveDirectoryA((folder_ + "a\\b").c_str()));
    EXPECT_TRUE(CreateFolderPath((deepest + "\\second.txt").c_str()));
    EXPECT_TRUE(Exists(deepest));
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
    EXPECT_TRUE(RemoveDirectoryA(deepest.c_str())) << "held open by the installation";

    fixture::WriteFile(folder_ + "a\\in-the-way", Content("a file"));
    EXPECT_FALSE(CreateFolderPath((folder_ + "a\\in-the-way\\d\\third.txt").c_str()));
    EXPECT_EQ(Names(folder_ + "a"), (std::vector<std::string>{"b", "in-the-way"}));
}

TEST_F(InstallStepTest, AFolderInTheDestinationsPlaceFailsTheEntryWithoutLeavingATempFile) {
    for (uint32_t folderKind : {uint32_t{kInstallFolderKeep}, uint32_t{kFontsFolder}}) {
        SCOPED_TRACE(folderKind);
        Product product(folder_);
        product.Add("taken", Content("file contents")).folderKind = folderKind;
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        CreateDirectoryA(folder_.c_str(), nullptr);
        ASSERT_TRUE(CreateDirectoryA((folder_ + "taken").c_str(), nullptr));
        // A font's destination is tested for use, which used to take a folder
        // for a file in use; the system's fonts folder is this scratch folder here.
        g_scratchFolder = folder_;
        g_shellFolderLookup = ScratchFolder;
        RunInstallation();
        g_shellFolderLookup = ShellFolderPath;
        EXPECT_EQ(g_engine.errorState, kErrorAccessDenied);
        EXPECT_EQ(std::string(g_engine.errorDetail), folder_ + "taken");
        EXPECT_EQ(g_runState.restartState, 0) << "a rename into a folder was scheduled";
        EXPECT_EQ(Names(folder_), std::vector<std::string>{"taken"});
        RemoveDirectoryA((folder_ + "taken").c_str());
    }
}

TEST_F(InstallStepTest, ADestinationTooLongForAPathFailsTheEntryInsteadOfSkippingIt) {
    Product product(folder_);
    product.Add("first.txt", Content("first"));
    const std::string deep = std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\file.txt";
    product.Add(deep, Content("deep"));
    product.Add("last.txt", Content("last"));
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, kErrorCannotCreate);
    EXPECT_EQ(std::string(g_engine.errorDetail), deep);
    EXPECT_TRUE(Exists(folder_ + "first.txt"));
    EXPECT_FALSE(Exists(folder_ + "last.txt"));
}

TEST_F(InstallStepTest, On9xAFailedRenameBringsTheOldFileBack) {
    // The 9x family cannot replace in one step. Here the new file cannot be
    // renamed (someone holds it), after the old one was moved out of the way:
    // the old file must be back in its place, not lost.
    Product product(folder_);
    product.Add("app.txt", Content("new contents"));
    Load(product);
    g_runState.isNt = false;
    WriteExisting(folder_ + "app.txt", "old contents");
    const std::string temp = folder_ + "fresh.tmp";
    fixture::WriteFile(temp, Content("new contents"));
    HANDLE held = CreateFileA(temp.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    char wininit[MAX_PATH];
    GetWindowsDirectoryA(wininit, MAX_PATH);
    const std::string wininitPath = std::string(wininit) + "\\WININIT.INI";
    lstrcpyA(g_engine.destinationPath, (folder_ + "app.txt").c_str());
    MoveIntoPlace(g_package.firstEntry, temp.c_str());
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(folder_ + "app.txt"), Content("old contents"));
    std::vector<std::string> names = Names(folder_);
    EXPECT_EQ(names, (std::vector<std::string>{"app.txt", "fresh.tmp"}));
    DeleteFileA(wininitPath.c_str());
}

// A self-registering component waits in its temp file until the loop is over.
void InstallComponentThen(const std::string& folder, bool laterFailure) {
    Product product(folder);
    kpack::FileEntryInput& component = product.Add("component.dll", Content("registered later"));
    component.flags |= kSelfRegister;
    kpack::FileEntryInput& next = product.Add("next.txt", Content("next"));
    if (laterFailure) next.fileSum ^= 1;  // a data error, unattended: error 21
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(product.Package().Build()));
    WriteExisting(folder + "component.dll", "old component");
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, laterFailure ? 21 : 0);
    EXPECT_EQ(ReadBytes(folder + "component.dll"),
              Content(laterFailure ? "old component" : "registered later"));
    for (const std::string& name : Names(folder))
        EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
}

TEST_F(InstallStepTest, DeferredFilesArePlacedAfterTheLoop) {
    InstallComponentThen(folder_, false);
}

TEST_F(InstallStepTest, DeferredFilesAreDiscardedWhenALaterEntryFails) {
    InstallComponentThen(folder_, true);
}

TEST_F(InstallStepTest, StoredFileTimesAreGivenToTheInstalledFile) {
    Product product(folder_);
    kpack::FileEntryInput& e = product.Add("dated.txt", Content("dated"));
    e.flags |= kHasFileTimes;
    e.times = {0x01C0000000000000ull, 0x01C1000000000000ull, 0x01C2000000000000ull};
    Load(product);
    RunInstallation();
    ASSERT_EQ(g_engine.errorState, 0);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(
        GetFileAttributesExA((folder_ + "dated.txt").c_str(), GetFileExInfoStandard, &data));
    auto value = [](FILETIME t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // Wine on Linux cannot set a creation time, so only the last write is
    // compared.
    EXPECT_EQ(value(data.ftLastWriteTime), e.times.lastWrite);
}

TEST_F(InstallStepTest, TheUninstallerIsItsProgramFollowedByItsArchiveData) {
    Product product(folder_);
    product.uninstallerProgram = fixture::ProgramImage("this stands for the uninstaller program");
    Bytes trailer = kpack::UninstallerTrailer();
    kpack::FileEntryInput& e = product.Add("Uninstall.exe", trailer);
    e.kind = kKindUninstaller;
    product.Add("app.txt", Content("app"));
    Load(product);
    // The file loop alone: the completion appends the log to it.
    ASSERT_TRUE(BeginInstallation());
    while (InstallStep()) {}
    ASSERT_EQ(g_engine.errorState, 0);
    Bytes expected = product.uninstallerProgram;
    expected.insert(expected.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(ReadBytes(folder_ + "Uninstall.exe"), expected);
    EXPECT_EQ(std::string(g_engine.uninstallerPath), folder_ + "Uninstall.exe");
    EXPECT_EQ(Status(0), kStatusNone);
    EXPECT_EQ(Status(1), kStatusInstalled);
    CompleteInstallation();
}

// A full disk, injected at the write call: the first block goes through, the
// next fails as the system reports a full disk.
int g_writesLeft = 0;
BOOL WINAPI FullAfterFirstWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    if (g_writesLeft-- > 0) return WriteFile(h, data, n, written, o);
    *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_F(InstallStepTest, AFullDiskStopsWithError20AndKeepsTheOldFile) {
    Product product(folder_);
    product.Add("big.bin", RandomBytes(100000, 2));
    Load(product);
    WriteExisting(folder_ + "big.bin", "old contents");
    g_writesLeft = 1;
    g_engineWriteFile = FullAfterFirstWrite;
    RunInstallation();
    g_engineWriteFile = WriteFile;
    EXPECT_EQ(g_engine.errorState, 20);
    EXPECT_EQ(std::string(g_engine.errorDetail), "big.bin");
    EXPECT_EQ(ReadBytes(folder_ + "big.bin"), Content("old contents"));
    EXPECT_EQ(Names(folder_), std::vector<std::string>{"big.bin"});
}

}  // namespace
