// The example extension library carried by a package and driven by the real
// installer: each hook at its moment with the current context, its veto and
// rewrites taking effect, images the runtime must refuse, and the library's
// temp file gone after the run.
#include <windows.h>

#include <gtest/gtest.h>

#include <stddef.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "integration/extension_hooks.h"
#include "package/chunk_ids.h"
#include "package/extension_check.h"
#include "sdk/kestrel_extension.h"
#include "tests/windows/engine/engine_fixture.h"
#include "tests/windows/test_support.h"
#include "tools/pack/pack.h"

// The header extension authors compile against and the runtime describe the
// same blocks, on this build's processor.
#define SAME_FIELD(sdk, runtime, field) \
    static_assert(offsetof(sdk, field) == offsetof(runtime, field), #sdk "." #field)
// The size checks back the offset checks below: a field added at the end of one block but not the
// other changes only the size, which no offset check would notice.
static_assert(sizeof(KestrelInstallContext) == sizeof(InstallContext), "context size");
SAME_FIELD(KestrelInstallContext, InstallContext, module);
SAME_FIELD(KestrelInstallContext, InstallContext, frameDialog);
SAME_FIELD(KestrelInstallContext, InstallContext, pluginDataSize);
SAME_FIELD(KestrelInstallContext, InstallContext, pluginData);
SAME_FIELD(KestrelInstallContext, InstallContext, currentVariant);
SAME_FIELD(KestrelInstallContext, InstallContext, installFolder);
SAME_FIELD(KestrelInstallContext, InstallContext, errorDetail);
SAME_FIELD(KestrelInstallContext, InstallContext, silent);
SAME_FIELD(KestrelInstallContext, InstallContext, errorState);
SAME_FIELD(KestrelInstallContext, InstallContext, systemErrorCode);
SAME_FIELD(KestrelInstallContext, InstallContext, packagePath);
static_assert(sizeof(KestrelDestination) == sizeof(DestinationHookBlock), "destination block");
SAME_FIELD(KestrelDestination, DestinationHookBlock, relativePath);
// Each SAME_FIELD compares one field's offset in the header extension authors compile against with
// its offset in the runtime's block.
SAME_FIELD(KestrelIniValue, IniHookBlock, value);
static_assert(sizeof(KestrelRegistryValue) == sizeof(RegistryHookBlock), "registry block");
SAME_FIELD(KestrelRegistryValue, RegistryHookBlock, type);
SAME_FIELD(KestrelRegistryValue, RegistryHookBlock, data);
SAME_FIELD(KestrelRegistryValue, RegistryHookBlock, size);
SAME_FIELD(KestrelFileEdit, FileEditHookBlock, position);
SAME_FIELD(KestrelFileEdit, FileEditHookBlock, length);
// The hook numbers the library writes at the start of each log line are these ordinals, so Moments
// below compares them directly.
static_assert(int{KESTREL_HOOK_LOADED} == int{kHookLoaded} &&
                  int{KESTREL_HOOK_DESTINATION} == int{kHookDestination} &&
                  int{KESTREL_HOOK_FILE_EDIT} == int{kHookFileEdit} &&
                  int{KESTREL_HOOK_FOLDER_CHECK} == int{kHookFolderCheck},
              "the ordinals");

using namespace enginetest;

namespace {

// GetModuleFileNameA with a null module gives the running test executable's path; the example
// library is read from the same folder, with everything after the last backslash replaced by its
// file name.
Bytes ExampleLibrary() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    return ReadBytes(path.substr(0, path.rfind('\\') + 1) + KESTREL_EXAMPLE_EXTENSION);
}

// A trailing carriage return is dropped from each line, so the library's CRLF log compares equal
// to plain strings.
std::vector<std::string> Lines(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    std::vector<std::string> lines;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The hook numbers of the calls, runs of the same number written once.
std::string Moments(const std::vector<std::string>& lines) {
    // For the lines "1 a", "9 b", "5 c", "5 d", "3 e" the result is "1 9 5 3". While the result
    // has no space yet, rfind gives npos, and npos + 1 wraps to 0, so the whole string is
    // compared.
    std::string moments;
    for (const std::string& line : lines) {
        const std::string number = line.substr(0, line.find(' '));
        if (moments.empty() || moments.substr(moments.rfind(' ') + 1) != number)
            moments += (moments.empty() ? "" : " ") + number;
    }
    return moments;
}

// rfind with a start position of 0 matches only at the front, so this returns the first line that
// begins with `start`, or "" when none does.
std::string Find(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

// The value runs from just after "name=" to the next '|' or space, or to the end of the line.
// Field("4 end 0 error=0", "error") gives "0"; a missing name, or an empty line from Find, gives
// "".
std::string Field(const std::string& line, const std::string& name) {
    const size_t at = line.find(name + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + name.size() + 1;
    return line.substr(start, line.find_first_of("| ", start) - start);
}

// One byte of the zero-filled buffer is held back from the size, so the read text always stays
// terminated. The two bracketed results tell a missing key apart from a missing value.
std::string ReadRegistryText(const std::string& key, const std::string& name) {
    char value[256] = {};
    DWORD size = sizeof value - 1;
    HKEY k;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return "(no key)";
    const LONG read =
        RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(k);
    return read == ERROR_SUCCESS ? std::string(value) : "(no value)";
}

// The source files and the setup program built from a manifest by kestrel-pack.
struct Sources {
    // The folder name ends in a backslash, so Write and Build only append file names; the sources
    // must be written before Build parses the manifest against this folder.
    explicit Sources(const std::string& name) : folder(wintest::TestFolder() + name + "\\") {
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void Write(const std::string& name, const std::string& content) const {
        fixture::WriteFile(folder + name, Content(content));
    }
    std::string Build(const std::string& manifest) const {
        // The manifest is parsed with the source folder as its base, packed, and joined to the
        // runtime stub to give a runnable setup.exe.
        const Bytes package = kpack::BuildPackage(kpack::ParseManifest(manifest, folder));
        fixture::WriteFile(folder + "setup.exe",
                           kpack::SetupExeBytes(wintest::StubBytes(), package));
        return folder + "setup.exe";
    }
    std::string folder;
};

// A TOML literal string of `path` without a trailing backslash.
std::string Literal(std::string path) {
    // A single-quoted TOML literal keeps backslashes as they are. `C:\t\product\` becomes
    // `'C:\t\product'`.
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return "'" + path + "'";
}

TEST(Extension, TheExampleLibrarySeesEveryMomentOfAnUnattendedInstallationAndRewritesIt) {
    Sources s("every-hook");
    // `target` keeps its trailing backslash; `elsewhere` has none, which is why the moved file is
    // later looked for under elsewhere + "\\moved.txt".
    const std::string target = s.folder + "product\\", elsewhere = s.folder + "elsewhere";
    const std::string log = s.folder + "hooks.log";
    // The process id makes the registry key unique to this run; it is deleted near the end of the
    // test.
    const std::string key =
        "Software\\Kestrel Extension Test " + std::to_string(GetCurrentProcessId());
    fixture::WriteFile(s.folder + "example.dll", ExampleLibrary());
    // The library reads these three instructions from the plugin data: where to write its log, the
    // folder that moved.txt is redirected to, and the value to replace with another.
    s.Write("hooks.txt", "log " + log + "\r\nredirect moved.txt " + elsewhere +
                             "\r\nrewrite original rewritten\r\n");
    s.Write("kept.txt", "kept in place");
    s.Write("moved.txt", "moved by the library");
    // "The word: " is ten characters, matching the file edit's offset 10. The eight dots are as
    // long as "original", the length that hook 8 logs. The nine-character "rewritten" then gives
    // "The word: rewritten".
    s.Write("edited.txt", "The word: ........");
    const std::string setup = s.Build(R"(
[product]
name = "Extension Test"
[setup]
unattended = true
plugin = "example.dll"
plugin-data = "hooks.txt"
[[variant]]
folder = )" + Literal(target) + R"(
[[variant.file]]
source = "kept.txt"
[[variant.file]]
source = "moved.txt"
[[variant.file]]
source = "edited.txt"
[[variant.ini]]
file = "#InstallDir#\\settings.ini"
section = "Words"
key = "Changed"
value = "original"
[[variant.ini]]
file = "#InstallDir#\\settings.ini"
section = "Words"
key = "Unchanged"
value = "other"
[[variant.registry]]
root = "HKCU"
key = ')" + key + R"('
name = "Changed"
value = "original"
[[variant.file-edit]]
file = "edited.txt"
text = "original"
offset = 10
)");
    // RunToEnd returns the setup program's exit code; 0 is a completed installation.
    ASSERT_EQ(wintest::RunToEnd(setup), 0u);
    const std::vector<std::string> lines = Lines(log);
    // Without a log, none of the checks below could find their lines.
    ASSERT_FALSE(lines.empty()) << "no hook was called";

    // The order of the moments: loaded, the folder checked, the destinations
    // resolved for the checks, the start, the files, the end, the lists (the
    // edited file is a package file, found through its destination), unloading.
    EXPECT_EQ(Moments(lines), "1 9 5 3 5 4 6 7 5 8 2");
    // Every call saw the context as it was then.
    const std::string loaded = Find(lines, "1 loaded");
    // The data field is the plugin data's byte count, so it must equal the size of hooks.txt as
    // packed.
    EXPECT_EQ(Field(loaded, "data"), std::to_string(ReadBytes(s.folder + "hooks.txt").size()));
    EXPECT_EQ(Field(loaded, "variant"), "0/1");
    EXPECT_EQ(Field(loaded, "silent"), "1");
    // The run is unattended, so the library is given no window.
    EXPECT_EQ(Field(loaded, "window"), "0");
    EXPECT_EQ(Field(loaded, "self"), "1") << "module handle and package path";
    // Libraries see the folder with its backslash once the installation is
    // under way, and without it at the folder check and the list writes.
    const std::string bare = target.substr(0, target.size() - 1);
    EXPECT_EQ(Field(Find(lines, "9 check"), "folder"), bare);
    EXPECT_EQ(Field(Find(lines, "3 start"), "folder"), target);
    EXPECT_EQ(Field(Find(lines, "6 [Words] Changed=original"), "folder"), bare);
    // Comparing the first seven characters checks both the moment and the value 0 after "end"; a
    // missing line makes substr give "" and the check fails.
    EXPECT_EQ(Find(lines, "4 end").substr(0, 7), "4 end 0");
    EXPECT_EQ(Field(Find(lines, "2 unloading"), "error"), "0");
    // The '|' right after the name makes sure the log line names kept.txt exactly.
    EXPECT_NE(Find(lines, "5 kept.txt|"), "");
    EXPECT_NE(Find(lines, "5 moved.txt redirected"), "");
    EXPECT_NE(Find(lines, "6 [Words] Changed=original"), "");
    EXPECT_NE(Find(lines, "7 Changed type=1 size=8"), "");
    // The edit is logged with its offset and the length of "original" as the package gave them,
    // before the library rewrites the text.
    EXPECT_NE(Find(lines, "8 position=10 length=8"), "");

    // What the hooks did took effect.
    EXPECT_EQ(ReadBytes(target + "kept.txt"), Content("kept in place"));
    // The redirect takes effect: the file is absent from the product folder and present in
    // `elsewhere` with the packaged content.
    EXPECT_FALSE(Exists(target + "moved.txt"));
    EXPECT_EQ(ReadBytes(elsewhere + "\\moved.txt"), Content("moved by the library"));
    char value[64];
    GetPrivateProfileStringA("Words", "Changed", "", value, sizeof value,
                             (target + "settings.ini").c_str());
    // Only the value that equalled "original" is rewritten; "Unchanged" keeps "other", as the next
    // read shows.
    EXPECT_STREQ(value, "rewritten");
    GetPrivateProfileStringA("Words", "Unchanged", "", value, sizeof value,
                             (target + "settings.ini").c_str());
    EXPECT_STREQ(value, "other");
    EXPECT_EQ(ReadRegistryText(key, "Changed"), "rewritten");
    EXPECT_EQ(ReadBytes(target + "edited.txt"), Content("The word: rewritten"));
    // The key is removed only when the test gets this far, since a failed ASSERT above returns
    // early.
    RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());

    // The library ran from a temp file of its own, which is gone now.
    const std::string library = Field(loaded, "library");
    // The library field is the path the runtime loaded the library from; it must be a temp file
    // and must no longer exist.
    EXPECT_NE(library.find("tmp"), std::string::npos) << library;
    EXPECT_FALSE(Exists(library)) << library;
}

// The library's answers that stop an installation: hook 3 refusing to start,
// hook 9 rejecting the folder with a code of the package's messages.
TEST(Extension, AVetoStopsTheInstallationBeforeAnyFileAndTheRunDoesNotReportSuccess) {
    // exitCode is the whole run's exit code, and moments is the Moments string the log must give.
    struct Case {
        const char* name;
        const char* instruction;
        DWORD exitCode;
        const char* moments;
    } cases[] = {
        {"start vetoed", "veto-start", static_cast<DWORD>(-1), "1 9 5 3 2"},
        {"folder rejected", "reject-folder rejected-product 5", 5, "1 9 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the instruction ('v' or 'r') keeps the two cases in separate
        // folders.
        Sources s(std::string("veto-") + c.instruction[0]);
        const std::string target = s.folder + "rejected-product\\";
        const std::string log = s.folder + "hooks.log";
        fixture::WriteFile(s.folder + "example.dll", ExampleLibrary());
        // The log path and the instruction share one line of plain-data words.
        s.Write("hooks.txt", "log " + log + " " + c.instruction);
        s.Write("file.txt", "never installed");
        const std::string setup = s.Build(R"(
[product]
name = "Extension Veto"
[setup]
unattended = true
plugin = "example.dll"
plugin-data = "hooks.txt"
[[variant]]
folder = )" + Literal(target) + R"(
[[variant.file]]
source = "file.txt"
)");
        EXPECT_EQ(wintest::RunToEnd(setup), c.exitCode);
        EXPECT_FALSE(Exists(target + "file.txt"));
        const std::vector<std::string> lines = Lines(log);
        // A veto at hook 3 still leads to unloading (2), but no file hook follows. A rejection at
        // 9 ends the run before any destination is resolved.
        EXPECT_EQ(Moments(lines), c.moments);
        // The temp copy of the library is removed even when the library stopped the run.
        EXPECT_FALSE(Exists(Field(Find(lines, "1 loaded"), "library")));
    }
}

// Images the runtime must not hand to the system's loader: the package is
// refused before anything is installed, with a message in the wizard and the
// load-failure exit code when unattended.
TEST(Extension, ADamagedOrForeignLibraryIsRefusedAndNothingIsInstalled) {
    const Bytes good = ExampleLibrary();
    // The image must reach past the header offsets read and written below.
    ASSERT_GT(good.size(), 0x200u);
    // The PE header offset is read from offset 0x3C of the DOS header.
    const uint32_t pe = ReadU32(&good[0x3C]);
    Bytes foreign = good;  // the same library claiming the other processor
    const bool runtimeIs64 = sizeof(void*) == 8;
    // The machine field and the optional header's magic are both swapped to those of the processor
    // the runtime was not built for, so the image stays whole but foreign.
    WriteU16(&foreign[pe + 4], runtimeIs64 ? 0x014C : 0x8664);
    WriteU16(&foreign[pe + 24], runtimeIs64 ? 0x10B : 0x20B);
    // Dropping the last 100 bytes leaves a header that promises more data than the image holds.
    Bytes cut(good.begin(), good.end() - 100);
    Bytes text = Content("MZ but no library at all");
    struct Case {
        const char* name;
        const Bytes* image;
        const char* message;
    } cases[] = {
        {"cut off", &cut, "is damaged or is not a Windows library"},
        {"not a library", &text, "is damaged or is not a Windows library"},
        {"other processor", &foreign, "was built for another kind of processor"},
    };
    // index gives each case and mode its own folder; the setup file name reads index after the
    // increment, which is still distinct for each run.
    int index = 0;
    for (const Case& c : cases) {
        for (bool unattended : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unattended ? ", unattended" : ", wizard"));
            const std::string target =
                wintest::TestFolder() + "refused-" + std::to_string(index++) + "\\";
            Product product(target, unattended ? kUnattended : 0);
            product.Add("file.txt", Content("never installed"));
            fixture::PackageBuilder b = product.Package();
            // The chunk body is a four-byte check word over the image's size, followed by the
            // image itself.
            Bytes body(4);
            const uint8_t zeroKey[kExtensionKeyLength] = {};
            WriteU32(body.data(),
                     ExtensionCheckWord(static_cast<uint32_t>(c.image->size()), zeroKey));
            body.insert(body.end(), c.image->begin(), c.image->end());
            b.Chunk(kChunkExtensionImage, body);
            const std::string setup =
                wintest::WriteSetup("refused-" + std::to_string(index) + ".exe", b);
            wintest::Process p;
            ASSERT_TRUE(wintest::Start(p, setup));
            if (!unattended) {
                // "#32770" is the window class of a standard dialog box, here the refusal message
                // in wizard mode.
                HWND box = wintest::WaitForWindow(p.id, "#32770");
                ASSERT_NE(box, nullptr);
                const std::string message = wintest::DialogMessage(box);
                EXPECT_NE(message.find(c.message), std::string::npos) << message;
                EXPECT_NE(message.find("Nothing has been installed."), std::string::npos);
                // The message box is dismissed so the process can exit and Wait returns.
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            // Both modes end with the same load-failure code, and no file reaches the folder.
            EXPECT_EQ(p.Wait(), static_cast<DWORD>(-1));
            EXPECT_FALSE(Exists(target + "file.txt"));
        }
    }
}

}  // namespace
