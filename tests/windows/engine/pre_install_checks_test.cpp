// The checks before the first file: the folder, files that must not be in use,
// entries for other systems, and the uninstallers of other variants.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/complete_installation.h"
#include "engine/engine_state.h"
#include "engine/folder_checks.h"
#include "engine/other_variants.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "package/archive_stream.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "tests/windows/test_support.h"

using namespace enginetest;

namespace {

class PreInstallChecksTest : public EngineTest {};

TEST_F(PreInstallChecksTest, AMissingFolderIsCreatedWithItsParentsAndBecomesCurrent) {
    Product product(folder_ + "one\\two\\three");
    product.Add("file.txt", Content("x"));
    Load(product);
    ASSERT_TRUE(BeginInstallation());
    EXPECT_EQ(std::string(g_runState.installFolder), folder_ + "one\\two\\three");
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    EXPECT_EQ(std::string(current) + "\\", folder_ + "one\\two\\three\\");
    CompleteInstallation();
}

TEST_F(PreInstallChecksTest, TheRequiredFileIsLookedForWithItsPathVariablesExpanded) {
    struct Case {
        const char* pattern;
        bool present;
    } cases[] = {
        {"#InstallDir#\\app.exe", true},  // expanded to the installation folder
        {"#InstallDir#\\*.exe", true},    // a wildcard pattern matches any such file
        {"#InstallDir#\\missing.exe", false},
        {"#INSTALLDIR#\\app.exe", true},  // token names ignore letter case
    };
    CreateDirectoryA(folder_.c_str(), nullptr);
    HANDLE h = CreateFileA((folder_ + "app.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    for (const Case& c : cases) {
        Product product(folder_);
        product.requiredFile = c.pattern;
        product.Add("file.txt", Content("x"));
        Load(product);
        g_engine.folderChecked = false;
        EXPECT_EQ(BeginInstallation(), c.present) << c.pattern;
        EXPECT_EQ(g_engine.errorState, c.present ? 0 : 35) << c.pattern;
        CompleteInstallation();
        ReleasePackage();
    }
}

TEST_F(PreInstallChecksTest, ADriveRootStaysARootWhenTheFolderIsValidated) {
    lstrcpyA(g_runState.installFolder, "C:\\");
    EXPECT_EQ(ValidateFolder(true), 0);
    EXPECT_STREQ(g_runState.installFolder, "C:\\");
}

TEST_F(PreInstallChecksTest, AValidatedFolderIsKeptInFullWithoutItsTrailingBackslashes) {
    const std::string base = folder_.substr(0, folder_.size() - 1);
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    std::string slashed = base + "/";
    for (char& c : slashed)
        if (c == '\\') c = '/';
    // Each case starts from a current folder on drive C that is not its root.
    const char* current = "C:\\windows";
    ASSERT_TRUE(SetCurrentDirectoryA(current));
    char windows[MAX_PATH];
    GetCurrentDirectoryA(sizeof windows, windows);
    const struct {
        std::string typed, stored;
    } cases[] = {
        {base, base},             // as kept
        {base + "\\", base},      // as typed
        {base + "\\\\\\", base},  // typed with several
        {slashed, base},          // the system reads slashes as backslashes
        {"C:\\\\", "C:\\"},       // a drive root keeps one
        {"C:", windows},          // "C:" is the current folder of drive C
    };
    for (const auto& c : cases) {
        SetCurrentDirectoryA(current);
        lstrcpyA(g_runState.installFolder, c.typed.c_str());
        EXPECT_EQ(ValidateFolder(true), 0) << c.typed;
        EXPECT_EQ(std::string(g_runState.installFolder), c.stored) << c.typed;
    }

    // The longest folder the buffer holds leaves no room for the backslash
    // that creating it needs: it is refused, and stays as it was.
    const std::string longest = base + "\\" + std::string(kPathCapacity - 2 - base.size(), 'a');
    ASSERT_EQ(longest.size(), kPathCapacity - 1u);
    lstrcpyA(g_runState.installFolder, longest.c_str());
    EXPECT_EQ(ValidateFolder(true), kErrorInvalidFolder);
    EXPECT_EQ(std::string(g_runState.installFolder), longest);
}

TEST_F(PreInstallChecksTest, ACheckedFileInUseStopsTheInstallationWithError10) {
    Product product(folder_);
    kpack::FileEntryInput& e = product.Add("locked.dll", Content("new"));
    e.flags |= kCheckInUse;
    Load(product);
    CreateDirectoryA(folder_.c_str(), nullptr);
    fixture::WriteFile(folder_ + "locked.dll", Content("old"));
    HANDLE held = CreateFileA((folder_ + "locked.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    RunInstallation();
    CloseHandle(held);
    EXPECT_EQ(g_engine.errorState, 10);
    EXPECT_EQ(std::string(g_engine.errorDetail), folder_ + "locked.dll");
    EXPECT_EQ(ReadBytes(folder_ + "locked.dll"), Content("old"));
    EXPECT_FALSE(g_engine.installRunning);
}

TEST_F(PreInstallChecksTest, ReadOnlyDestinationsAreNoticedForTheConfirmationPage) {
    Product product(folder_);
    product.Add("plain.txt", Content("x"));
    product.Add("protected.txt", Content("x"));
    Load(product);
    CreateDirectoryA(folder_.c_str(), nullptr);
    EXPECT_EQ(CheckDiskSpaceAndUse(), 0);
    EXPECT_FALSE(g_engine.writeProtectedFound);
    fixture::WriteFile(folder_ + "protected.txt", Content("old"));
    SetFileAttributesA((folder_ + "protected.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CheckDiskSpaceAndUse(), 0);
    EXPECT_TRUE(g_engine.writeProtectedFound);
}

TEST_F(PreInstallChecksTest, EntriesForOtherSystemsLoseTheirRunAndRegistrationBits) {
    Product product(folder_);
    kpack::FileEntryInput& e = product.Add("nine-x.exe", Content("x"));
    e.flags = kOsWindows95 | kSelfRegister | kScreenSaver | kCheckInUse | (1u << kRunStageShift) |
              kOnlyIfAbsent;
    Load(product);
    ASSERT_TRUE(BeginInstallation());
    EXPECT_EQ(EntryFlags(g_package.firstEntry), kOsWindows95 | kOnlyIfAbsent);
    CompleteInstallation();
}

TEST_F(PreInstallChecksTest, FreeSpaceIsMeasuredOnTheDriveOfAPath) {
    uint32_t cluster = 0;
    int32_t free = GetFreeSpaceKb((folder_ + "does\\not\\exist").c_str(), &cluster);
    EXPECT_TRUE(free > 0 || free == kFreeSpaceHuge) << free;
    EXPECT_GE(cluster, 1u);
    EXPECT_EQ(GetFreeSpaceKb("", nullptr), kFreeSpaceUnknown);
}

// The uninstaller of another variant, registered where an installation
// registers it, is run with /X; one that does not end with a code saying its
// variant is gone is kept with that variant (the uninstaller's own tests see
// a real one removed).
TEST_F(PreInstallChecksTest, AnotherVariantsUninstallerIsRunAndKeptUnlessItSaysDone) {
    CreateDirectoryA(folder_.c_str(), nullptr);
    // The file holder stands in for the uninstaller: with one argument it ends
    // at once, with 2.
    std::string uninstaller = folder_ + "old-uninstall.exe";
    ASSERT_TRUE(CopyFileA(wintest::BesideTest("kestrel_hold_file.exe").c_str(), uninstaller.c_str(),
                          FALSE));
    const std::string product = "Kestrel Engine Other " + std::to_string(GetCurrentProcessId());
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(k, "UninstallString", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(uninstaller.c_str()),
                   static_cast<DWORD>(uninstaller.size() + 1));
    RegCloseKey(k);

    kpack::FileEntryInput uninstallEntry;
    uninstallEntry.kind = kKindUninstaller;
    uninstallEntry.flags = kOsAll;
    uninstallEntry.strings[kRelativePath] = "Uninstall.exe";
    fixture::PackageBuilder b;
    b.Config(fixture::MinimalConfig(kUnattended | kRemoveOtherVariants));
    b.Variant(fixture::MinimalVariant("Kestrel Engine Current", folder_));
    b.Chunk(kChunkFileList, kpack::BuildFileList({}));
    b.Variant(fixture::MinimalVariant(product, folder_));
    b.Chunk(kChunkFileList, kpack::BuildFileList({uninstallEntry}));
    b.Variant(fixture::MinimalVariant(product + " gone", folder_));  // not installed: passed over
    b.Chunk(kChunkFileList, kpack::BuildFileList({uninstallEntry}));
    b.Chunk(kChunkUninstaller, fixture::ProgramImage());  // what the entries install
    b.archive = Content("-");
    ASSERT_TRUE(run_.Load(b.Build()));
    g_runState.currentVariant = 0;
    UninstallOtherVariants();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    EXPECT_TRUE(Exists(uninstaller));
}

}  // namespace
