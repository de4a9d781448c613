// Existing files with version information: kept when newer or of another
// language (after asking, when someone is there to ask), replaced otherwise.
// The libraries compared are built with version resources for this test.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "engine/version_check.h"
#include "package/setup_package.h"
#include "tests/windows/test_support.h"
#include "tools/pack/pe_version.h"

using namespace enginetest;

namespace {

// Reads the built library name.dll from beside the test program. The case loop asserts the result
// is not empty, so a library that is missing fails the case there.
Bytes Library(const char* name) {
    return ReadBytes(wintest::BesideTest((std::string(name) + ".dll").c_str()));
}

const char* const kV1English = "kestrel_versioned_1_en";
const char* const kV2English = "kestrel_versioned_2_en";
const char* const kV1German = "kestrel_versioned_1_de";
// A null name makes the case write plain text as the existing file, so that file carries no
// version resource.
const char* const kNoVersion = nullptr;  // a plain text file

class VersionCheckTest : public EngineTest {};

// Checks that the libraries were built with different versions and languages, which the comparison
// cases below depend on.
TEST_F(VersionCheckTest, TheFixtureLibrariesCarryTheirVersions) {
    kpack::VersionBlock v2 = kpack::ReadPeVersion(Library(kV2English));
    EXPECT_EQ(v2.versionMs, 0x00020000u);
    EXPECT_EQ(v2.language, 0x0409u);
    EXPECT_EQ(kpack::ReadPeVersion(Library(kV1German)).language, 0x0407u);
}

TEST_F(VersionCheckTest, NewerOrForeignFilesStayAndOthersAreReplaced) {
    struct Case {
        const char* name;
        const char* existing;
        const char* installed;
        // compare is OR-ed into the entry's flags. silent runs the product with kUnattended, so no
        // question can be answered.
        uint32_t compare;
        bool silent;
        // The "newer, empty question" case expects a newer file to be kept, without an answer,
        // when this text is empty.
        const char* newerQuestion;  // text (7, 29)
        int answer;                 // 0: no question may appear
        // The expected result of ShouldReplaceVersioned: 1 replaces the existing file, 0 keeps it.
        int replace;
    } cases[] = {
        {"newer, silent", kV2English, kV1English, kCompareVersion, true, "Newer: %s", 0, 0},
        {"older", kV1English, kV2English, kCompareVersion, true, "Newer: %s", 0, 1},
        {"equal", kV1English, kV1English, kCompareVersion, true, "Newer: %s", 0, 1},
        {"no version information", kNoVersion, kV1English, kCompareVersion | kCompareLanguage,
         false, "", 0, 1},
        {"newer, empty question", kV2English, kV1English, kCompareVersion, false, "", 0, 0},
        {"newer, answered yes", kV2English, kV1English, kCompareVersion, false, "Newer: %s", IDYES,
         1},
        {"newer, answered no", kV2English, kV1English, kCompareVersion, false, "Newer: %s", IDNO,
         0},
        {"other language, silent", kV1German, kV1English, kCompareLanguage, true, "", 0, 1},
        {"other language, answered no", kV1German, kV1English, kCompareLanguage, false, "", IDNO,
         0},
        {"other language, answered yes", kV1German, kV1English, kCompareLanguage, false, "", IDYES,
         1},
        {"same language", kV1English, kV2English, kCompareLanguage, false, "", 0, 1},
    };
    // Numbers each case's existing file so that no case meets a file written by an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Product product(folder_, c.silent ? kUnattended : 0);
        // Section 7 holds the question texts. Text 30, the language question, is the same in every
        // case.
        product.variant.sections[7][29] = c.newerQuestion;
        product.variant.sections[7][30] = "Language of %s?";
        Bytes installed = Library(c.installed);
        ASSERT_FALSE(installed.empty());
        kpack::FileEntryInput& e = product.Add("library.dll", installed);
        e.flags |= c.compare;
        // The entry records the version of the library it installs, which the check compares with
        // the existing file's resource.
        e.version = kpack::ReadPeVersion(installed);
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        std::string path = folder_ + "library" + std::to_string(n++) + ".dll";
        CreateDirectoryA(folder_.c_str(), nullptr);
        fixture::WriteFile(path, c.existing ? Library(c.existing) : Content("no version here"));
        // The check looks at the file at this destination path. Any question it asks is expected
        // to name that path.
        lstrcpyA(g_engine.destinationPath, path.c_str());
        std::string asked;
        int replace;
        // The answerer exists before the call so that the box the call raises can be answered.
        // Wait then gives the box's text. Cases with an answer of 0 run without an answerer.
        if (c.answer) {
            BoxAnswerer answerer(c.answer);
            replace = ShouldReplaceVersioned(g_package.firstEntry);
            answerer.Wait();
            asked = answerer.text;
            EXPECT_NE(asked.find(path), std::string::npos) << asked;
        } else {
            replace = ShouldReplaceVersioned(g_package.firstEntry);
        }
        EXPECT_EQ(replace, c.replace);
    }
}

// A whole unattended run where an older packaged library meets a newer existing file. It ends
// without error, reports status kStatusKept for entry 0, and leaves version 2's bytes in place.
TEST_F(VersionCheckTest, AnUnattendedRunKeepsTheNewerInstalledFile) {
    Product product(folder_);
    Bytes older = Library(kV1English);
    kpack::FileEntryInput& e = product.Add("library.dll", older);
    e.flags |= kCompareVersion;
    e.version = kpack::ReadPeVersion(older);
    Load(product);
    CreateDirectoryA(folder_.c_str(), nullptr);
    fixture::WriteFile(folder_ + "library.dll", Library(kV2English));
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(0), kStatusKept);
    EXPECT_EQ(ReadBytes(folder_ + "library.dll"), Library(kV2English));
}

}  // namespace
