// The installer program as a whole: which road it takes for a package and a
// command line, what it shows, and the exit code it returns.
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/message_ids.h"
#include "package/record_layout.h"
#include "tests/windows/test_support.h"

using fixture::PackageBuilder;
using kpack::Bytes;
using namespace wintest;

namespace {

const DWORD kLoadFailed = static_cast<DWORD>(-1);

// A package whose wizard road shows the main window (not unattended).
// A configuration with the standard pages, so that the wizard stays on its
// first page.
kpack::ConfigRecordInput WizardConfig(uint32_t configFlags = 0) {
    kpack::ConfigRecordInput config = fixture::MinimalConfig(configFlags);
    const uint8_t types[] = {kPageWelcome, kPageFolder, kPageProgress, kPageEnd};
    for (uint8_t type : types)
        config.pages[type] =
            kpack::StandardPage(type, config.clientWidth, config.clientHeight, config.barHeight, 1);
    config.barControls = kpack::StandardButtonBar(config.clientWidth, config.barHeight);
    return config;
}

PackageBuilder WizardPackage(uint32_t configFlags = 0) {
    kpack::ConfigRecordInput config = WizardConfig(configFlags);
    PackageBuilder b;
    b.Config(config).Variant(fixture::MinimalVariant());
    b.archive = fixture::Text("archive bytes");
    return b;
}
PackageBuilder UnattendedPackage() { return WizardPackage(kUnattended); }

bool CutFileEnd(const std::string& path, LONG bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool cut =
        SetFilePointer(h, -bytes, nullptr, FILE_END) != INVALID_SET_FILE_POINTER && SetEndOfFile(h);
    CloseHandle(h);
    return cut;
}

// The wizard is shown in the main window; closing the main window acts as the
// wizard's Cancel, and leaving before anything was installed ends the run as
// cancelled, never as a success.
void ExpectWizardShownThenLeft(Process& p, HWND main) {
    ASSERT_NE(main, nullptr);
    EXPECT_NE(FindWindowExA(main, nullptr, "#32770", nullptr), nullptr) << "no wizard frame";
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The question whether to leave (and any note after it): answered as the
    // user who leaves would.
    for (int box = 0; box < 2 && p.Wait(0) == STILL_ACTIVE; ++box) {
        HWND dialog = WaitForWindow(p.id, "#32770", 5000);
        if (!dialog) break;
        PostMessageA(dialog, WM_COMMAND, GetDlgItem(dialog, IDYES) ? IDYES : IDOK, 0);
        Sleep(200);
    }
    EXPECT_EQ(p.Wait(), static_cast<DWORD>(kErrorCancelled));
}

TEST(Startup, TheStubWithoutAPackageExitsWithLoadFailure) {
    std::string stub = TestFolder() + "bare.exe";
    fixture::WriteFile(stub, StubBytes());
    EXPECT_EQ(RunToEnd(stub), kLoadFailed);
}

TEST(Startup, AnUnattendedPackageRunsWithoutAWindowAndSucceeds) {
    std::string setup = WriteSetup("unattended.exe", UnattendedPackage());
    Process p;
    ASSERT_TRUE(Start(p, setup));
    EXPECT_EQ(p.Wait(), 0u);
}

TEST(Startup, AnIncompletePackageSaysTheSetupProgramIsDamagedOrThatItsDataIsInvalid) {
    const struct {
        const char* what;
        std::string damagedText, shown;
    } cases[] = {
        {"with the damaged-setup text", "Setup is damaged; download it again.",
         "Setup is damaged; download it again."},
        {"a package without it", "", "This file contains invalid data."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PackageBuilder b;
        kpack::VariantRecordInput v = fixture::MinimalVariant();
        v.sections[kSectionGeneral].resize(kErrorPackageDamaged + 1);
        v.sections[kSectionGeneral][kErrorPackageDamaged] = c.damagedText;
        b.Config(WizardConfig(0)).Variant(v);
        b.archive = Bytes(4096, 0x42);
        std::string setup = WriteSetup("incomplete.exe", b);
        // Cut the file inside the archive, as an interrupted download would.
        ASSERT_TRUE(CutFileEnd(setup, 100));

        Process p;
        ASSERT_TRUE(Start(p, setup));
        HWND box = WaitForWindow(p.id, "#32770");
        ASSERT_NE(box, nullptr) << "no message box appeared";
        EXPECT_EQ(WindowText(box), "Fixture Product Setup");
        EXPECT_EQ(DialogMessage(box), c.shown);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(p.Wait(), kLoadFailed);
    }
}

TEST(Startup, AnIncompleteUnattendedPackageFailsWithoutAMessage) {
    PackageBuilder b = UnattendedPackage();
    b.archive = Bytes(4096, 0x42);
    std::string setup = WriteSetup("incomplete-silent.exe", b);
    ASSERT_TRUE(CutFileEnd(setup, 1));
    EXPECT_EQ(RunToEnd(setup), kLoadFailed);
}

TEST(Startup, TheWizardRoadShowsTheMainWindowWithTheWizard) {
    std::string setup = WriteSetup("wizard.exe", WizardPackage());
    Process p;
    ASSERT_TRUE(Start(p, setup));
    HWND main = WaitForWindow(p.id, "KestrelClass");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WindowText(main), "Fixture Product Setup");
    ExpectWizardShownThenLeft(p, main);
}

TEST(Startup, ForcingTheWizardOverridesTheUnattendedFlag) {
    std::string setup = WriteSetup("forced.exe", UnattendedPackage());
    Process p;
    ASSERT_TRUE(Start(p, setup, "/V"));
    ExpectWizardShownThenLeft(p, WaitForWindow(p.id, "KestrelClass"));
}

TEST(Startup, ASecondStartOfTheSameInstallerHandsOverAndExits) {
    std::string setup = WriteSetup("single.exe", WizardPackage());
    Process first;
    ASSERT_TRUE(Start(first, setup));
    HWND main = WaitForWindow(first.id, "KestrelClass");
    ASSERT_NE(main, nullptr);
    ShowWindow(main, SW_MINIMIZE);

    EXPECT_EQ(RunToEnd(setup), 0u);
    EXPECT_FALSE(IsIconic(main)) << "the running copy was not restored";
    EXPECT_EQ(first.Wait(200), STILL_ACTIVE);

    // Another installer file is not affected by the running one.
    std::string other = WriteSetup("other.exe", WizardPackage());
    Process second;
    ASSERT_TRUE(Start(second, other));
    HWND otherMain = WaitForWindow(second.id, "KestrelClass");
    ASSERT_NE(otherMain, nullptr);

    ExpectWizardShownThenLeft(second, otherMain);
    ExpectWizardShownThenLeft(first, main);
}

TEST(Startup, TheSingleInstanceQueryIsAnsweredOnlyWithItsOwnParameters) {
    std::string setup = WriteSetup("query.exe", WizardPackage());
    Process p;
    ASSERT_TRUE(Start(p, setup));
    HWND main = WaitForWindow(p.id, "KestrelClass");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(SendMessageA(main, 0x8001, 1, 2), 0);
    EXPECT_EQ(SendMessageA(main, 0x8001, 0, 2), 0);
    EXPECT_EQ(SendMessageA(main, 0x8001, 1, 3), 0);
    ExpectWizardShownThenLeft(p, main);
}

TEST(Startup, APackageFileNamedWithSIsLoadedInsteadOfTheProgramItself) {
    std::string stub = TestFolder() + "stub with blank.exe";
    fixture::WriteFile(stub, StubBytes());
    std::string package = TestFolder() + "package file.bin";
    fixture::WriteFile(package, UnattendedPackage().Build());
    EXPECT_EQ(RunToEnd(stub, "/S\"" + package + "\""), 0u);
    EXPECT_EQ(RunToEnd(stub, "/S\"" + TestFolder() + "missing.bin\""), kLoadFailed);
}

// The switches are what follows the program's own name, however the starting
// program wrote that name: quoted or not, followed by blanks or tabs.
TEST(Startup, TheSwitchesFollowTheProgramNameHoweverItIsWritten) {
    std::string folder = TestFolder();
    std::string stub = folder + "stub with blank.exe";
    fixture::WriteFile(stub, StubBytes());
    std::string plainStub = folder + "plainstub.exe";
    fixture::WriteFile(plainStub, StubBytes());
    std::string package = folder + "named.bin";
    fixture::WriteFile(package, UnattendedPackage().Build());
    const std::string load = "/S\"" + package + "\"";
    struct Case {
        std::string exe, commandLine;
        DWORD exitCode;
    };
    const Case cases[] = {
        {stub, "\"" + stub + "\" " + load, 0},
        {stub, "\"" + stub + "\" \t  " + load + "  ", 0},
        {plainStub, plainStub + " " + load, 0},
        {plainStub, plainStub + "\t" + load, 0},
        // A quote inside the name: the name goes on to the next blank.
        {stub, "\"" + folder + "stub with\"\" blank.exe\" " + load, 0},
        // No switch at all: the program looks for its own package, and has none.
        {stub, "\"" + stub + "\"   ", kLoadFailed},
        {plainStub, plainStub, kLoadFailed},
    };
    for (const Case& c : cases) {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        std::vector<char> line(c.commandLine.begin(), c.commandLine.end());
        line.push_back(0);
        ASSERT_TRUE(CreateProcessA(c.exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi))
            << c.commandLine;
        CloseHandle(pi.hThread);
        Process p;
        p.handle = pi.hProcess;
        EXPECT_EQ(p.Wait(), c.exitCode) << c.commandLine;
    }
}

TEST(Startup, CheckInstalledLeavesAtOnceWhenTheProductKeyExists) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KestrelTests\\Installed", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    auto withKey = [](const char* keyPath) {
        kpack::ConfigRecordInput config = WizardConfig();
        config.installedKeyRoot = 0x80000001;  // HKEY_CURRENT_USER
        config.installedKey = keyPath;
        PackageBuilder b;
        b.Config(config).Variant(fixture::MinimalVariant());
        b.archive = fixture::Text("x");
        return b;
    };
    std::string installed =
        WriteSetup("installed.exe", withKey("Software\\KestrelTests\\Installed"));
    Process p;
    ASSERT_TRUE(Start(p, installed, "/A"));
    EXPECT_EQ(p.Wait(), 0u);

    // Without the key the installation goes on to the wizard.
    std::string fresh = WriteSetup("fresh.exe", withKey("Software\\KestrelTests\\NotThere"));
    Process q;
    ASSERT_TRUE(Start(q, fresh, "/A"));
    ExpectWizardShownThenLeft(q, WaitForWindow(q.id, "KestrelClass"));
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\KestrelTests\\Installed");
}

TEST(Startup, ContinuationNeedsACopyWithoutArchive) {
    // Unattended, so that the incomplete-package message stays silent.
    PackageBuilder b = UnattendedPackage();
    b.archive = Bytes(2048, 0x33);
    std::string full = WriteSetup("continue-full.exe", b);
    EXPECT_EQ(RunToEnd(full, "/B1"), kLoadFailed);

    // The relaunch copy holds everything up to the end record's length field.
    b.stub = StubBytes();
    b.markerOffset = static_cast<uint32_t>(b.stub.size());
    Bytes file = b.Build();
    file.resize(b.ArchiveLengthOffset() + 4);
    std::string copy = TestFolder() + "continue-copy.exe";
    fixture::WriteFile(copy, file);
    EXPECT_EQ(RunToEnd(copy, "/B1 /N"), 0u);
    EXPECT_EQ(RunToEnd(copy, "/B2"), kLoadFailed) << "there is no second variant";
}

}  // namespace
