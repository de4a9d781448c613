// The manifest keys of fonts, components, shared files and programs to run:
// the flags they give, the combinations refused, and what the inspector
// prints for them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "package/record_layout.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/inspector.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack.h"
#include "tools/pack/pack_error.h"

namespace {

// Head of a manifest with one product, one variant and one file. The keys a case appends follow
// the file's `source` line, so they belong to that `[[variant.file]]` table.
const std::string kHead = R"(
[product]
name = "Integrated"
[[variant]]
[[variant.file]]
source = "a.bin"
)";

// Parses the head plus the given keys under the base "/base" and the name "kestrel.toml", then
// returns the one file spec. A `PackError` from the reader passes through to the caller.
kpack::FileSpec ParseFile(const std::string& keys) {
    return kpack::ParseManifest(kHead + keys, "/base", "kestrel.toml").variants[0].files[0];
}

// Returns the `PackError` message for the keys, or "(no error)" when they parse. Exceptions of any
// other type are not caught here.
std::string ErrorOf(const std::string& keys) {
    try {
        ParseFile(keys);
    } catch (const kpack::PackError& error) { return error.what(); }
    return "(no error)";
}

TEST(IntegrationKeys, EachKeyGivesTheFlagsTheRuntimeActsOn) {
    // Stage 1 in the run-stage field is what "after-install" gives. The cases show "end-page" as 2
    // and "on-request" as 4, shifted the same way.
    const uint32_t run = 1u << kRunStageShift;
    const struct {
        const char* keys;
        uint32_t flags;  // besides the OS bits and file times
        uint32_t moreFlags;
        uint32_t folderKind;
    } cases[] = {
        {"font = true", 0, 0, kFontsFolder},
        {"font = true\nfolder = \"fonts\"", 0, 0, kFontsFolder},
        {"register = \"library\"", kSelfRegister, 0, kInstallFolderKeep},
        {"register = \"registry-file\"", kSelfRegister, kRegistryFile, kInstallFolderKeep},
        {"register = \"type-library\"", kSelfRegister, kTypeLibrary, kInstallFolderKeep},
        {"flags = [\"self-register\", \"type-library\"]", kSelfRegister, kTypeLibrary,
         kInstallFolderKeep},
        {"shared = true\nfolder = \"system-shared\"", kSharedCount, 0, kSharedSystemFolder},
        {"register = \"library\"\nshared = true\nfolder = \"install-flat\"",
         kSelfRegister | kSharedCount, 0, kInstallFolderFlat},
        {"run = { stage = \"after-install\", wait = true, delete-after = true }",
         run | kWaitForExit | kDeleteAfterRun, 0, kInstallFolderKeep},
        {"run = { stage = \"on-request\", as-document = true, ask = true }",
         4u << kRunStageShift | kOpenAsDocument | kAskBeforeRun, 0, kInstallFolderKeep},
        {"run = { stage = \"end-page\", after-restart = true }",
         2u << kRunStageShift | kRunCondition, 0, kInstallFolderKeep},
    };
    // Each case is parsed on its own. `SCOPED_TRACE` prints its keys beside any failing
    // expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const kpack::FileSpec f = ParseFile(c.keys);
        // Every file carries the OS bits and the file-time bit by default, so they are masked off.
        // Each case then states only what its keys add.
        EXPECT_EQ(f.flags & ~static_cast<uint32_t>(kOsAll | kHasFileTimes), c.flags);
        EXPECT_EQ(f.moreFlags, c.moreFlags);
        EXPECT_EQ(f.folderKind, c.folderKind);
    }
}

// Each refused combination must raise a `PackError` that names the manifest and contains the given
// phrase. The phrase is matched as a part of the message, not as the whole message.
TEST(IntegrationKeys, CombinationsTheRuntimeCannotHonourAreRefusedWithTheReason) {
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"font = true\nfolder = \"windows\"", "installs the file into the fonts folder"},
        {"register = \"dll\"", "'variant.file.register' has the unknown value \"dll\""},
        {"flags = [\"registry-file\"]", "they need \"self-register\" too"},
        {"flags = [\"self-register\", \"registry-file\", \"type-library\"]", "not both"},
        {"shared = true", "only for files outside the product's own folder"},
        {"flags = [\"wait-for-exit\"]", "no 'run' stage"},
        {"run = { stage = \"after-wizard\", delete-after = true }", "'delete-after' needs 'wait'"},
        {"run = { stage = \"on-request\", as-document = true, wait = true }",
         "'wait' and 'delete-after' are for programs"},
        {"shared = \"yes\"", "'variant.file.shared' must be true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string error = ErrorOf(c.keys);
        // The "kestrel.toml:" prefix shows the error is tied to a place in the manifest, not given
        // without one.
        EXPECT_NE(error.find("kestrel.toml:"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Builds a real package from five files on disk and inspects it. Each expected line must then
// appear somewhere in the report.
TEST(IntegrationKeys, TheInspectorNamesWhatIsDoneWithEachFile) {
    TestFolder folder;
    // The sources must exist for `BuildPackage` to read them. Each gets distinct contents.
    for (const char* name : {"font.ttf", "lib.dll", "setup.reg", "run.exe", "readme.txt"})
        folder.Write(name, std::string("contents of ") + name);
    // The text goes through `ParseManifest`, then `BuildPackage`, then `PackageFileBytes`.
    // `folder.path()` is the base, so the relative sources resolve inside the test folder.
    const kpack::Bytes package = kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(
        R"(
[product]
name = "Integrated"
[[variant]]
[[variant.file]]
source = "font.ttf"
font = true
[[variant.file]]
source = "lib.dll"
register = "library"
shared = true
folder = "system-shared"
[[variant.file]]
source = "setup.reg"
register = "registry-file"
[[variant.file]]
source = "run.exe"
run = { stage = "after-install", wait = true, delete-after = true, ask = true, after-restart = true }
[[variant.file]]
source = "readme.txt"
run = { stage = "on-request", as-document = true }
)",
        folder.path())));
    std::ostringstream out;
    // `InspectPackage` writes its report to `out` and must return 0 for the package just built.
    ASSERT_EQ(kpack::InspectPackage(folder.WriteBytes("integrated.pkg", package), out), 0);
    const std::string text = out.str();
    // "run: never" comes from files with no `run` table, and "integration: none" from readme.txt.
    // Lines are only looked for, not counted or ordered, so a line shared by several files passes
    // once any of them prints it.
    for (const char* expected : {
             "integration: font\n",
             "integration: registered through its entry points, shared count\n",
             "integration: registered as registry file (regedit)\n",
             "run: after-install program, wait, delete after, ask first, after the restart when "
             "one is pending\n",
             "run: on-request document\n",
             "run: never\n",
             "integration: none\n",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
