// The default folder of each variant, folder-name normalisation, variant
// selection and message lookup, through packages loaded in-process.
#include <string.h>

#include <algorithm>

#include "base/run_state.h"
#include "engine/default_folder.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "tests/support/package_fixture.h"
#include "tests/windows/package_model/model_fixture.h"

using namespace model;

namespace {

// Goes through unsigned char so that bytes above 127 reach tolower as non-negative values; the
// tests use the result as a path that exists on disk only in another case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return tolower(c); });
    return s;
}

// Each case loads its package into a run state of its own.
class DefaultFolder : public ::testing::Test {
  protected:
    // Loads a package with the given variants and returns each one's folder.
    std::vector<std::string> LoadFolders(fixture::RunFixture& run,
                                         const std::vector<kpack::VariantRecordInput>& variants) {
        // The package holds the minimal configuration, the given variants in the given order and a
        // short text as its archive, enough for the loader to resolve every variant's folder.
        fixture::PackageBuilder b;
        b.Config(fixture::MinimalConfig());
        for (const auto& v : variants) b.Variant(v);
        b.archive = fixture::Text("archive");
        std::vector<std::string> folders;
        if (!run.Load(b.Build())) {
            ADD_FAILURE() << "package did not load";
            return folders;
        }
        // The folders are read back from g_package after loading, so they show what the loader
        // made of each record: registry or INI result, expanded variables, trimmed backslashes.
        for (int i = 0; i < g_package.variantCount; ++i)
            folders.push_back(g_package.variants[i].folder);
        return folders;
    }

    std::string LoadFolder(const kpack::VariantRecordInput& variant) {
        // A fresh RunFixture for every call, so no variant's folder or selection carries over from
        // the previous load in the same test.
        fixture::RunFixture run;
        auto folders = LoadFolders(run, {variant});
        return folders.empty() ? "<none>" : folders[0];
    }

    // A variant that looks for an existing installation in the scratch key.
    kpack::VariantRecordInput RegistryVariant(const std::string& defaultFolder) {
        auto v = fixture::MinimalVariant("Fixture Product", defaultFolder);
        v.folderRegRoot = 1;  // HKEY_CURRENT_USER
        // The variant looks under the test's own scratch key, in the subkey "App" that SetString
        // writes in each case.
        v.folderRegKey = key.path + "\\App";
        v.folderRegValue = "InstallPath";
        return v;
    }

    ScratchFolder disk;
    ScratchKey key;
};

TEST_F(DefaultFolder, ARegistryValueGivesAnExistingFolderOrTheFolderOfAFile) {
    const std::string app = disk.Make("Tools\\App");
    const std::string tools = disk.path + "\\Tools";
    struct Case {
        const char* label;
        std::string value;
        const char* defaultFolder;
        std::string expected;
    } cases[] = {
        {"a folder", app, "C:\\Default", app},
        {"a file", app + "\\app.exe", "C:\\Default", app},
        {"a file with an icon index", app + "\\app.exe,0", "C:\\Default", app},
        {"a file, parent wanted", app + "\\app.exe", "#parent#", tools},
        {"a folder, parent wanted in capitals", app, "#PARENT#", tools},
        {"a missing folder without a dot", app + "\\Gone", "C:\\Default", "C:\\Default"},
        {"a file in a missing folder", disk.path + "\\Gone\\app.exe", "C:\\Default", "C:\\Default"},
        {"a text without a backslash", "app.exe", "C:\\Default", "C:\\Default"},
    };
    // One value is rewritten before each load. A file path gives its folder, with ",0" cut off
    // first, and "#parent#" in any case moves one level up: app\app.exe with "#parent#" gives
    // Tools. A missing target or a value without a backslash keeps the default.
    for (const Case& c : cases) {
        key.SetString("App", "InstallPath", c.value);
        EXPECT_EQ(LoadFolder(RegistryVariant(c.defaultFolder)), c.expected) << c.label;
    }
}

TEST_F(DefaultFolder, AFoundFolderTakesTheCaseOnDiskButTheDefaultIsNotRewritten) {
    const std::string app = disk.Make("Program Files\\My App");
    // The registry value is written in lower case and reads back with the case on disk, while the
    // same lower-case text given as the default folder is kept as written.
    key.SetString("App", "InstallPath", Lower(app));
    EXPECT_EQ(LoadFolder(RegistryVariant("C:\\Default")), app);

    // The same folder given as the default folder stays as written.
    auto plain = fixture::MinimalVariant("Fixture Product", Lower(app));
    EXPECT_EQ(LoadFolder(plain), Lower(app));
}

TEST_F(DefaultFolder, TheIniFileIsAskedOnlyWhenTheRegistryGivesNothing) {
    const std::string fromIni = disk.Make("FromIni");
    const std::string ini = disk.path + "\\setup.ini";
    WritePrivateProfileStringA("Paths", "Folder", fromIni.c_str(), ini.c_str());
    auto v = RegistryVariant("C:\\Default");  // the key does not exist
    v.folderIniFile = ini;
    v.folderIniSection = "Paths";
    v.folderIniKey = "Folder";
    // The registry key is absent here, so the INI file's Folder entry is used.
    EXPECT_EQ(LoadFolder(v), fromIni);

    // A folder found in the registry is not replaced by the INI file's.
    const std::string fromRegistry = disk.Make("FromRegistry");
    key.SetString("App", "InstallPath", fromRegistry);
    // The same variant is loaded again with the registry value now present, and the registry's
    // folder takes precedence over the INI file's.
    EXPECT_EQ(LoadFolder(v), fromRegistry);
}

TEST_F(DefaultFolder, PathVariablesAreExpandedAfterTheSearch) {
    auto v = fixture::MinimalVariant("Fixture Product", "#Windows#\\Fixture");
    EXPECT_EQ(LoadFolder(v), WindowsFolder() + "\\Fixture");
}

TEST_F(DefaultFolder, TheFolderIsKeptWithoutTrailingBackslashesButARootKeepsItsOwn) {
    const struct {
        std::string written, kept;
    } cases[] = {
        {"C:\\Default\\", "C:\\Default"},
        {"C:\\Default\\\\", "C:\\Default"},
        {"#Windows#\\", WindowsFolder()},
        {"C:\\", "C:\\"},
        {"C:", "C:"},  // the current folder of drive C, resolved when it is checked
        {"\\\\server\\share\\", "\\\\server\\share"},
    };
    // Only the last of any run of trailing backslashes is trimmed away in effect: a drive root
    // keeps its backslash, while a share path and an expanded "#Windows#\\" lose theirs.
    for (const auto& c : cases)
        EXPECT_EQ(LoadFolder(fixture::MinimalVariant("Fixture Product", c.written)), c.kept)
            << c.written;
}

TEST_F(DefaultFolder, AParentVariantWithoutAFoundFolderKeepsThePreviousVariantsFolder) {
    auto first = fixture::MinimalVariant("First", "C:\\First");
    auto second = fixture::MinimalVariant("Second", "#parent#");
    fixture::RunFixture run;
    // The order matters: the first "#parent#" variant has no earlier variant and ends empty, while
    // the third takes "C:\\First" from the variant before it.
    auto folders = LoadFolders(run, {second, first, second});
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "");
    EXPECT_EQ(folders[1], "C:\\First");
    EXPECT_EQ(folders[2], "C:\\First");
}

TEST_F(DefaultFolder, ATypedFolderIsKeptPerVariantAcrossSelections) {
    fixture::RunFixture run;
    auto folders = LoadFolders(run, {fixture::MinimalVariant("Zero", "C:\\Zero"),
                                     fixture::MinimalVariant("One", "C:\\One")});
    ASSERT_EQ(folders.size(), 2u);
    SelectVariant(1);
    EXPECT_STREQ(g_runState.installFolder, "C:\\One");
    // Typing into the live install folder of variant 1, then switching away and back, shows that
    // the typed text, not the default, is remembered for that variant.
    strcpy(g_runState.installFolder, "D:\\Typed");
    SelectVariant(0);
    EXPECT_STREQ(g_runState.installFolder, "C:\\Zero");
    SelectVariant(1);
    EXPECT_STREQ(g_runState.installFolder, "D:\\Typed");
}

TEST_F(DefaultFolder, NormalizeFolderNamesUsesTheNamesOnDiskOrLeavesThePath) {
    const std::string real = disk.Make("Mixed Case\\Inner");
    const std::string lower = Lower(real);
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {lower, real},
        {lower + "\\", real},
        {"c:\\", "C:\\"},
        {"c:\\\\" + lower.substr(3), real},          // doubled backslashes are joined
        {lower + "\\missing", lower + "\\missing"},  // any miss leaves it all
        {lower.substr(0, lower.size() - 2) + "*", lower.substr(0, lower.size() - 2) + "*"},
        {lower + "\\..", lower + "\\.."},
        {"relative\\path", "relative\\path"},
    };
    // Normalisation works in place on a kPathCapacity buffer. Any part that is missing on disk, a
    // wildcard or ".." leaves the whole path as given; otherwise the names take their case on disk
    // and doubled or trailing backslashes go.
    for (const Case& c : cases) {
        char path[kPathCapacity];
        strcpy(path, c.path.c_str());
        NormalizeFolderNames(path);
        EXPECT_EQ(std::string(path), c.expected) << c.path;
    }
}

TEST_F(DefaultFolder, MessageLookupAnswersEmptyOutsideTheSections) {
    fixture::RunFixture run;
    auto v = fixture::MinimalVariant();
    // Section 7 gets 36 entries, so index 35 is the last one and index 36 is one past the end.
    v.sections[7].resize(36);
    v.sections[7][35] = "last";
    ASSERT_TRUE(
        run.Load(fixture::PackageBuilder().Config(fixture::MinimalConfig()).Variant(v).Build()));
    struct Case {
        uint32_t section, index;
        const char* expected;
    } cases[] = {
        {13, 0, ""},        {200, 0, ""},    {7, 36, ""},
        {9, 0, ""},         {7, 35, "last"}, {7, 0, "Fixture Product Setup"},
        {8, 6, "&Restart"},
    };
    // Sections beyond those present, an index past a section's end and an empty entry all answer
    // an empty string; only filled entries give their text.
    for (const Case& c : cases)
        EXPECT_STREQ(LookupMessage(c.section, c.index), c.expected) << c.section << "," << c.index;
}

}  // namespace
