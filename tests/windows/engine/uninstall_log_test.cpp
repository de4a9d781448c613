// The uninstall log appended to the installed uninstaller, and the uninstall
// registration. Through the real installer on packages built from manifests;
// in-process for the flags of entries whose other integration steps the
// runtime does not carry out yet (fonts, shared counts, components), for a
// cancel, and for a log whose writes fail.
#include "tests/windows/engine/engine_fixture.h"

#include <shlobj.h>

#include "base/byte_order.h"
#include "base/paths.h"
#include "engine/complete_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/output_file.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "integration/path_variables.h"
#include "package/chunk_ids.h"
#include "package/chunk_walk.h"
#include "system/uninstall_key.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tests/windows/test_support.h"
#include "system/shell_folder.h"

using namespace enginetest;

namespace {

// ---- The expected bytes ----

using logbytes::EndRecord;
using logbytes::FilesSection;
using logbytes::Join;
using logbytes::Section;

// A sealed log as the next installation that extends it finds it.
Bytes WithoutEndRecord(const Bytes& log) { return Bytes(log.begin(), log.end() - 8); }

// Any small program stands for the uninstaller.
Bytes ProgramBytes() { return ReadBytes(wintest::BesideTest("kestrel_hold_file.exe")); }

// The process id keeps registry keys and product names apart between concurrent runs, e.g.
// "Kestrel Log Test" becomes "Kestrel Log Test 1234".
std::string Unique(const std::string& name) {
    return name + " " + std::to_string(GetCurrentProcessId());
}

// ---- The registration ----

struct Registration {
    // exists stays false when the uninstall key could not be opened. The strings are then left
    // empty.
    bool exists = false;
    std::string displayName, uninstallString;
};

// A failed read, or a value that is not REG_SZ, gives "(unreadable)", so a failing expectation
// shows why. Reading at most sizeof - 1 bytes keeps a zero at the end of the buffer, and a stored
// terminator counted in size is dropped: "abc\0" with size 4 becomes "abc".
std::string ReadText(HKEY key, const char* name) {
    char value[600] = "";
    DWORD type = 0, size = sizeof value - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return "(unreadable)";
    return std::string(value, size && value[size - 1] == 0 ? size - 1 : size);
}

// Reads and removes the registration of `product`.
Registration TakeRegistration(const std::string& product) {
    Registration r;
    const std::string key = kUninstallKey + product;
    HKEY k;
    // An absent key means no registration was written, and the empty Registration is returned.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return r;
    r.exists = true;
    r.displayName = ReadText(k, "DisplayName");
    r.uninstallString = ReadText(k, "UninstallString");
    RegCloseKey(k);
    // Deleted once read, so that repeated runs and later cases start without it; calling this only
    // to clean up is fine.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    return r;
}

// ---- Setup programs built by kestrel-pack ----

// A folder of source files and the setup programs built from manifests that
// name them.
class Sources {
  public:
    // The folder always ends in a backslash, and paths are built by appending to it. Creating a
    // folder that is already there leaves it as it is.
    explicit Sources(const std::string& name) : folder_(wintest::TestFolder() + name + "\\") {
        CreateDirectoryA(folder_.c_str(), nullptr);
    }
    const std::string& folder() const { return folder_; }
    void Write(const std::string& name, const Bytes& content) const {
        fixture::WriteFile(folder_ + name, content);
    }
    // The setup program for `manifest` (paths relative to the source folder).
    std::string Build(const std::string& name, const std::string& manifest) const {
        // The manifest's source paths are resolved against folder_. The package is then joined to
        // the stub to make a runnable setup program.
        const Bytes package = kpack::BuildPackage(kpack::ParseManifest(manifest, folder_));
        const std::string path = folder_ + name;
        fixture::WriteFile(path, kpack::SetupExeBytes(wintest::StubBytes(), package));
        return path;
    }

  private:
    std::string folder_;
};

// `folder` without its trailing backslash, as a TOML literal string.
std::string Literal(const std::string& folder) {
    // Single quotes make a TOML literal string, so the backslashes are taken as written:
    // "C:\t\product dir\" becomes 'C:\t\product dir'.
    return "'" + folder.substr(0, folder.size() - 1) + "'";
}

// ---- Through the real installer ----

TEST(UninstallLog, ASuccessfulInstallationLogsWhatItLeftForTheUninstaller) {
    Sources s("full-log");
    const std::string folder = s.folder() + "product dir\\";
    // This folder lies outside the product folder, so tool.dll is logged with its full path rather
    // than a "." path.
    const std::string outside = s.folder() + "outside\\deep";
    const std::string product = Unique("Kestrel Log Test");
    const Bytes program = ProgramBytes(), texts = Content("Remove it all?"),
                data = Content("variant data");
    s.Write("uninst.exe", program);
    s.Write("texts.txt", texts);
    s.Write("data.bin", data);
    for (const char* name :
         {"readme.txt", "core.dat", "tool.dll", "check.txt", "kept.txt", "keep.txt", "w95.txt"})
        s.Write(name, Content(std::string("new ") + name));
    const std::string setup = s.Build("setup.exe", R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
uninstaller-texts = "texts.txt"
[[variant]]
folder = )" + Literal(folder) + R"(
uninstall-data = "data.bin"
[[variant.file]]
source = "readme.txt"
[[variant.file]]
source = "core.dat"
destination = 'Data\Runtime\core.dat'
[[variant.file]]
source = "tool.dll"
folder = "custom"
custom-folder = ')" + outside + R"('
[[variant.file]]
source = "check.txt"
flags = ["check-in-use"]
[[variant.file]]
source = "kept.txt"
flags = ["only-if-absent"]
[[variant.file]]
destination = 'logs\app.log'
flags = ["log-only"]
[[variant.file]]
source = "keep.txt"
flags = ["keep-on-uninstall"]
[[variant.file]]
source = "w95.txt"
os = ["95"]
[[variant.file]]
destination = 'w95\w95.log'
flags = ["log-only"]
os = ["95"]
)");
    // A copy the user already has, so the only-if-absent entry is left alone and logged with
    // kLoggedKept.
    CreateDirectoryA(folder.c_str(), nullptr);
    fixture::WriteFile(folder + "kept.txt", Content("the user's copy"));

    // RunToEnd gives the setup program's exit code. 0 is a full, successful run.
    ASSERT_EQ(wintest::RunToEnd(setup), 0u);
    // The folders it made below its own, as made (not the one outside, which
    // it made for a file named in full, nor its own folder, which was there);
    // a digest over all; the complete end record.
    const Bytes expected = logbytes::Sealed(Join({
        program,
        Section(kSectionUninstallTexts, 0, texts),
        FilesSection({
            {".", "readme.txt", 0},
            {".\\Data\\Runtime", "core.dat", 0},
            {outside, "tool.dll", 0},
            {".", "check.txt", kLoggedCheckInUse},
            {".", "kept.txt", kLoggedKept},
            {".\\logs", "app.log", 0},
        }),
        Section(kSectionVariantUninstall, 0, data),
        logbytes::MadeFoldersSection({".\\Data", ".\\Data\\Runtime", ".\\logs"}),
    }));
    // The installed uninstaller is the program followed by the whole log.
    EXPECT_EQ(ReadBytes(folder + "Uninstall.exe"), expected);
    // The end record is also checked against its literal eight bytes, apart from the logbytes
    // helpers.
    EXPECT_EQ(Bytes(expected.end() - 8, expected.end()),
              (Bytes{0x7F, 0x7F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(ReadBytes(folder + "kept.txt"), Content("the user's copy"));
    // keep-on-uninstall files are installed but left out of FilesSection, so the uninstaller does
    // not remove them.
    EXPECT_EQ(ReadBytes(folder + "keep.txt"), Content("new keep.txt")) << "installed, not logged";
    EXPECT_TRUE(Exists(folder + "logs"));
    // A log-only entry makes its folder and logs its name, but writes no file.
    EXPECT_EQ(Names(folder + "logs"), std::vector<std::string>{}) << "a folder, no file";
    // Entries for Windows 95 are passed over on this system. This includes the log-only one, so
    // even its folder w95 is not made.
    EXPECT_FALSE(Exists(folder + "w95"));

    const Registration r = TakeRegistration(product);
    EXPECT_TRUE(r.exists);
    EXPECT_EQ(r.displayName, product);
    // The uninstall string is the uninstaller's full path in double quotes.
    EXPECT_EQ(r.uninstallString, "\"" + folder + "Uninstall.exe\"");
}

// The first case, with no flags line, is registered. A flags list that names only folder-editable
// gives no registration, and neither does an empty product name.
TEST(UninstallLog, TheRegistrationNeedsItsSwitchAndAProductName) {
    struct Case {
        const char* name;
        const char* variantLines;
        bool registered;
    } cases[] = {
        {"switch and name", "", true},
        {"switch without a name", "product-name = \"\"\n", false},
        {"name without the switch", "flags = [\"folder-editable\"]\n", false},
    };
    Sources s("registration");
    s.Write("uninst.exe", ProgramBytes());
    s.Write("a.txt", Content("a"));
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and product name, so one case's registration or log cannot
        // satisfy another's.
        const std::string folder = s.folder() + "case " + std::to_string(index) + "\\";
        const std::string product = Unique("Kestrel Registration " + std::to_string(index));
        const std::string setup = s.Build("setup" + std::to_string(index++) + ".exe", R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = )" + Literal(folder) + "\n" + c.variantLines + R"(
[[variant.file]]
source = "a.txt"
)");
        ASSERT_EQ(wintest::RunToEnd(setup), 0u);
        const Bytes log = ReadBytes(folder + "Uninstall.exe");
        ASSERT_GE(log.size(), 8u);
        // The log is complete in every case, whether or not it is registered.
        EXPECT_EQ(Bytes(log.end() - 8, log.end()), EndRecord(kEndRecordLogComplete));
        const Registration r = TakeRegistration(product);
        EXPECT_EQ(r.exists, c.registered);
        if (c.registered) EXPECT_EQ(r.uninstallString, "\"" + folder + "Uninstall.exe\"");
    }
}

// An add-on installed over a product: its log follows the product's, and one
// end record closes both.
TEST(UninstallLog, ExtendingAnUninstallerAppendsTheNewLogToACompleteOne) {
    Sources s("extend");
    // programB is one byte longer than programA, so the expected bytes show which program heads
    // Uninstall.exe.
    const Bytes programA = ProgramBytes(), programB = Join({ProgramBytes(), Content("B")});
    s.Write("uninstA.exe", programA);
    s.Write("uninstB.exe", programB);
    s.Write("textsA.txt", Content("texts A"));
    s.Write("textsB.txt", Content("texts B"));
    s.Write("dataA.bin", Content("data A"));
    s.Write("dataB.bin", Content("data B"));
    s.Write("a.txt", Content("a"));
    s.Write("b.txt", Content("b"));
    // which is 'A' or 'B'. Adding 32 gives the lower-case letter, so 'A' names the source file
    // "a.txt".
    auto manifest = [](const std::string& folder, char which, const std::string& flags) {
        return std::string(R"(
[product]
name = ")") + Unique(std::string("Kestrel Extend ") + which) +
               R"("
[setup]
unattended = true
uninstaller = "uninst)" +
               which + R"(.exe"
uninstaller-texts = "texts)" +
               which + R"(.txt"
[[variant]]
folder = )" + Literal(folder) +
               "\nflags = " + flags + R"(
uninstall-data = "data)" +
               which + R"(.bin"
[[variant.file]]
source = ")" + static_cast<char>(which + 32) +
               R"(.txt"
)";
    };
    const std::string extend = "[\"extend-uninstaller\"]";
    // Without a complete log to extend, the add-on's file keeps only its package trailer: program
    // B, its texts and end record 0. None of its files are logged.
    const Bytes packageEndB =
        Join({programB, Section(kSectionUninstallTexts, 0, Content("texts B")), EndRecord(0)});
    struct Case {
        const char* name;
        bool productFirst;
        Bytes existing;  // at the uninstaller's place before the add-on; empty for none
        Bytes expected;
    } cases[] = {
        {"over a product with a complete log",
         true,
         {},
         // The product made the folder; the add-on, nothing. Each sealed its part.
         logbytes::Sealed(
             Join({WithoutEndRecord(logbytes::Sealed(
                       Join({programA, Section(kSectionUninstallTexts, 0, Content("texts A")),
                             FilesSection({{".", "a.txt", 0}}),
                             Section(kSectionVariantUninstall, 0, Content("data A")),
                             logbytes::MadeFoldersSection({"."})}))),
                   FilesSection({{".", "b.txt", 0}}),
                   Section(kSectionVariantUninstall, 0, Content("data B")),
                   logbytes::MadeFoldersSection({})}))},
        {"without a product", false, {}, packageEndB},
        {"over an uninstaller whose log never completed", false,
         Join({Content("MZ old"), EndRecord(0)}), packageEndB},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = s.folder() + "case " + std::to_string(index) + "\\";
        const std::string n = std::to_string(index++);
        // Only this case installs the product first, with register-uninstall, which is what the
        // registration check for A below relies on.
        if (c.productFirst)
            ASSERT_EQ(wintest::RunToEnd(s.Build("a" + n + ".exe",
                                                manifest(folder, 'A', "[\"register-uninstall\"]"))),
                      0u);
        // An uninstaller whose last record is end record 0 has an incomplete log, and the add-on
        // replaces it with its own trailer.
        if (!c.existing.empty()) {
            CreateDirectoryA(folder.c_str(), nullptr);
            fixture::WriteFile(folder + "Uninstall.exe", c.existing);
        }
        ASSERT_EQ(wintest::RunToEnd(s.Build("b" + n + ".exe", manifest(folder, 'B', extend))), 0u);
        EXPECT_EQ(ReadBytes(folder + "Uninstall.exe"), c.expected);
        EXPECT_TRUE(Exists(folder + "b.txt"));
        // Taking both registrations also clears them for the next case.
        EXPECT_EQ(TakeRegistration(Unique("Kestrel Extend A")).exists, c.productFirst);
        EXPECT_FALSE(TakeRegistration(Unique("Kestrel Extend B")).exists)
            << "an add-on registers only when asked";
    }
}

TEST(UninstallLog, WithoutAnUninstallerNoLogAndNoRegistrationAreWritten) {
    Sources s("no-uninstaller");
    s.Write("a.txt", Content("a"));
    const std::string folder = s.folder() + "product\\";
    const std::string product = Unique("Kestrel No Uninstaller");
    const std::string setup = s.Build("setup.exe", R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
[[variant]]
folder = )" + Literal(folder) + R"(
flags = ["register-uninstall"]
[[variant.file]]
source = "a.txt"
)");
    // The register-uninstall flag alone writes nothing: with no uninstaller named, the folder
    // holds only the installed file.
    ASSERT_EQ(wintest::RunToEnd(setup), 0u);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(TakeRegistration(product).exists);
}

TEST(UninstallLog, AFailedInstallationLeavesThePackagesEndRecordAndNoRegistration) {
    Sources s("failed");
    const Bytes program = ProgramBytes();
    s.Write("uninst.exe", program);
    s.Write("a.txt", Content("a"));
    // 20000 random bytes with seed 7, compressed with zlib, make the archive's last stream, whose
    // check value is damaged below.
    s.Write("last.bin", RandomBytes(20000, 7));
    const std::string folder = s.folder() + "product\\";
    const std::string product = Unique("Kestrel Failed");
    const std::string setup = s.Build("setup.exe", R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = )" + Literal(folder) + R"(
[[variant.file]]
source = "a.txt"
[[variant.file]]
source = "last.bin"
compression = "zlib"
)");
    // The last member of the archive is the last file's; its stream's check
    // value ends the setup program. Without the package's digest (as built
    // before setup programs carried one), the damage is met by the file loop,
    // once the first file is in place.
    Bytes damaged = ReadBytes(setup);
    {
        OwnedPackageFile file(OpenPackageFile(setup.c_str()));
        ChunkWalk walk;
        ChunkHeader header;
        uint32_t body = 0;
        // The package digest is expected as the first chunk. It is cut out (header and body) so
        // that the damage is not found before any file is written.
        ASSERT_TRUE(file.Get() && StartChunkWalk(&walk, file.Get()));
        ASSERT_EQ(NextChunk(&walk, &header, &body), kStepChunk);
        ASSERT_EQ(header.id, kChunkPackageDigest);
        // body is the offset of the chunk's body, so the header starts kChunkHeaderSize bytes
        // before it and the chunk ends header.size bytes after it.
        damaged.erase(damaged.begin() + (body - kChunkHeaderSize),
                      damaged.begin() + body + header.size);
    }
    // The second-to-last byte lies in the last stream's check value, so only the file loop can
    // notice the damage.
    damaged[damaged.size() - 2] ^= 0xFF;
    fixture::WriteFile(setup, damaged);
    // The run ends with kErrorInvalidData as its exit code.
    EXPECT_EQ(wintest::RunToEnd(setup), static_cast<DWORD>(kErrorInvalidData));
    // The log was never appended: the uninstaller holds only its program and end record 0, as the
    // package carried it.
    EXPECT_EQ(ReadBytes(folder + "Uninstall.exe"), Join({program, EndRecord(0)}));
    // The first file was written before the damage was met, and it stays in place.
    EXPECT_TRUE(Exists(folder + "a.txt"));
    EXPECT_FALSE(TakeRegistration(product).exists);
}

// ---- In-process ----

class UninstallLogTest : public EngineTest {
  protected:
    // A product whose first entry is the uninstaller, as kestrel-pack makes it.
    Product WithUninstaller(uint16_t variantFlags = 0) {
        // Entry 0 is the uninstaller. Its content is the trailer that kpack writes, and
        // product.uninstallerProgram supplies the program placed in front of it.
        Product product(folder_);
        product.variant.variantFlags = variantFlags;
        product.uninstallerProgram = fixture::ProgramImage("uninstaller");
        product.Add("Uninstall.exe", kpack::UninstallerTrailer()).kind = kKindUninstaller;
        return product;
    }
    // What Uninstall.exe holds once installed but before any log is appended: the program and end
    // record 0.
    Bytes PackageTrailer() const {
        return Join({fixture::ProgramImage("uninstaller"), EndRecord(0)});
    }
};

std::string SystemFolder() {
    char path[MAX_PATH];
    GetSystemDirectoryA(path, sizeof path);
    return path;
}

// The trailing backslash is stripped so the path matches the folder column of the expected log.
std::string FontsFolder() {
    char path[MAX_PATH] = "";
    ShellFolderPath(CSIDL_FONTS, path);
    StripTrailingBackslash(path);
    return path;
}

TEST_F(UninstallLogTest, FlagsSayWhatTheUninstallerMustUndoBesidesRemovingTheFile) {
    // Both names include the process id because they land in shared system folders.
    const std::string font = "kestrel-log-" + std::to_string(GetCurrentProcessId()) + ".fon";
    const std::string shared = "kestrel-kept-" + std::to_string(GetCurrentProcessId()) + ".dll";
    struct Case {
        const char* name;
        uint32_t folderKind, flags, moreFlags;
    } cases[] = {
        {"counted.dll", kInstallFolderFlat, kSharedCount, 0},
        {"uncounted.dll", kInstallFolderKeep, kSharedCount, 0},
        {"component.dll", kInstallFolderKeep, kSelfRegister, 0},
        {"settings.reg", kInstallFolderKeep, kSelfRegister, kRegistryFile},
        {"types.tlb", kInstallFolderKeep, kSelfRegister, kTypeLibrary},
        {"guarded.dll", kInstallFolderKeep, kSelfRegister | kCheckInUse, 0},
        {font.c_str(), kFontsFolder, 0, 0},
        {shared.c_str(), kSharedSystemFolder, kSharedCount, 0},  // kept: identical, in use
        {"never.log", kInstallFolderKeep, kLogOnly | kSharedCount | kCheckInUse, 0},
    };
    // The cases become entries 1 to 9 after the uninstaller. So Status(8) below is the shared DLL
    // in the system folder.
    Product product = WithUninstaller();
    for (const Case& c : cases) {
        kpack::FileEntryInput& e = product.Add(c.name, Content("same"));
        e.folderKind = c.folderKind;
        e.flags |= c.flags;
        e.moreFlags = c.moreFlags;
    }
    const std::string fontPath = FontsFolder() + "\\" + font;
    const std::string sharedPath = SystemFolder() + "\\" + shared;
    DeleteFileA(fontPath.c_str());
    // An identical copy that is already there and held open, so the entry is kept and logged with
    // kLoggedSharedCount | kLoggedKept.
    fixture::WriteFile(sharedPath, Content("same"));
    HANDLE held = CreateFileA(sharedPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Load(product);
    RunInstallation();
    // The handle is closed before the log is read, and both system-folder files are deleted before
    // any assertion, so a failure leaves nothing behind.
    CloseHandle(held);
    const Bytes log = ReadBytes(folder_ + "Uninstall.exe");
    DeleteFileA(fontPath.c_str());
    DeleteFileA(sharedPath.c_str());
    ASSERT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(8), kStatusKept);
    // The shared count is logged for the flat and shared-system folder kinds but not for the kept
    // folder. Registry files, type libraries and log-only entries are logged with no flag.
    EXPECT_EQ(log, logbytes::Sealed(Join({
                       fixture::ProgramImage("uninstaller"),
                       FilesSection({
                           {".", "counted.dll", kLoggedSharedCount},
                           {".", "uncounted.dll", 0},
                           {".", "component.dll", kLoggedSelfRegister},
                           {".", "settings.reg", 0},
                           {".", "types.tlb", 0},
                           {".", "guarded.dll", kLoggedSelfRegister | kLoggedCheckInUse},
                           {FontsFolder(), font, kLoggedFont},
                           {SystemFolder(), shared, kLoggedSharedCount | kLoggedKept},
                           {".", "never.log", 0},
                       }),
                       logbytes::MadeFoldersSection({"."}),  // the test's folder, made by the run
                   })));
}

TEST_F(UninstallLogTest, ACancelledInstallationLeavesThePackagesEndRecordAndNoRegistration) {
    // kRegisterUninstall is set, so the empty registration afterwards comes from the cancel.
    Product product = WithUninstaller(kRegisterUninstall);
    product.variant.productName = Unique("Kestrel Cancelled");
    product.Add("big.bin", RandomBytes(400000, 3));
    Load(product);
    QuitAfterWrites(4);  // past the uninstaller's program and trailer
    RunInstallation();
    // g_engineWriteFile is set back to WriteFile so that later runs write normally.
    g_engineWriteFile = WriteFile;
    EXPECT_EQ(g_engine.errorState, kErrorCancelled);
    EXPECT_FALSE(Exists(folder_ + "big.bin"));
    // A cancel leaves the uninstaller as the package wrote it, with no log.
    EXPECT_EQ(ReadBytes(folder_ + "Uninstall.exe"), PackageTrailer());
    EXPECT_FALSE(TakeRegistration(product.variant.productName).exists);
}

// A disk that fills up while the log is written: the file goes back to what
// it was, so that no uninstaller reads a log marked complete that lacks
// records, nor one cut short. Once full, writes that would make the file
// longer fail; bytes it already has can still be rewritten.
int g_writesLeft = 0;
// g_writesSeen counts every call, so a good run tells how many writes the log takes.
int g_writesSeen = 0;
// The first g_writesLeft calls pass. After that, only writes that stay inside the file's current
// size pass. For example, 10 bytes at offset 100 of a 105-byte file would grow it and fail with
// ERROR_DISK_FULL. Every call uses up one from the budget, whether or not it grows the file.
BOOL WINAPI FullAfterSomeWrites(HANDLE h, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    ++g_writesSeen;
    // Moving by 0 from FILE_CURRENT returns the current offset without changing it.
    const DWORD at = SetFilePointer(h, 0, nullptr, FILE_CURRENT);
    const bool grows = at + n > GetFileSize(h, nullptr);
    if (g_writesLeft-- > 0 || !grows) return WriteFile(h, data, n, written, o);
    *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

TEST_F(UninstallLogTest, AFailedWriteLeavesTheUninstallerAsItWasBeforeTheLog) {
    const std::vector<std::string> names = {"one.txt", "sub\\two.txt", "three.txt"};
    struct Case {
        const char* name;
        bool extending;  // the second of two installations, which extends the first's log
    } cases[] = {{"a new log", false}, {"an extended log", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only CompleteInstallation, which writes the log, runs with the failing write function;
        // the files are installed beforehand with normal writes.
        auto install = [&](uint16_t variantFlags, int writesLeft) {
            Product product = WithUninstaller(variantFlags);
            for (const std::string& name : names) product.Add(name, Content(name));
            fixture::RunFixture run;
            ASSERT_TRUE(run.Load(product.Package().Build()));
            ASSERT_TRUE(BeginInstallation());
            while (InstallStep()) {}
            g_writesLeft = writesLeft;
            g_writesSeen = 0;
            g_engineWriteFile = FullAfterSomeWrites;
            CompleteInstallation();
            g_engineWriteFile = WriteFile;
        };
        const std::string uninstaller = folder_ + "Uninstall.exe";
        DeleteFileA(uninstaller.c_str());
        const uint16_t flags = c.extending ? kExtendUninstaller : 0;
        // The first installation runs with room for 1000 writes, leaving a complete log for the
        // second one to extend.
        if (c.extending) install(0, 1000);
        // After a failed write the file must match this: the earlier complete log when extending,
        // otherwise the package trailer.
        const Bytes before = c.extending ? ReadBytes(uninstaller) : PackageTrailer();
        ASSERT_EQ(before.size() > PackageTrailer().size(), c.extending);
        // Measure the log's writes on a good run, then fail each of them in turn.
        install(flags, 1000);
        const int writes = g_writesSeen;
        // More than ten writes means the loop below fails the log at many different points.
        ASSERT_GT(writes, 10);
        // With failing = 0 the first write that grows the file fails. Each higher value lets one
        // more write through before the disk is full.
        for (int failing = 0; failing < writes; ++failing) {
            SCOPED_TRACE("write " + std::to_string(failing) + " of " + std::to_string(writes));
            DeleteFileA(uninstaller.c_str());
            // Each round starts from the same file, so a rollback cannot pass by relying on what
            // the round before left.
            if (c.extending) fixture::WriteFile(uninstaller, before);
            install(flags, failing);
            ASSERT_EQ(ReadBytes(uninstaller), before);
        }
    }
}

}  // namespace

namespace {

// Installing one variant removes another that was installed before: the
// installer finds that variant's uninstaller through its quoted registration
// and runs it.
TEST(UninstallLog, AnotherVariantIsRemovedThroughItsRegistration) {
    Sources s("other-variant");
    s.Write("uninst.exe", ProgramBytes());
    s.Write("a.txt", Content("a"));
    // The two variants have different product names, so each registers under its own key.
    const std::string standard = Unique("Kestrel Standard"), pro = Unique("Kestrel Pro");
    const std::string standardFolder = s.folder() + "standard edition\\",
                      proFolder = s.folder() + "pro edition\\";
    // Each setup program lists its own variant first; the check on standardFolder shows that the
    // first variant listed is the one the unattended run installs.
    auto manifest = [&](const std::string& first, const std::string& firstFolder,
                        const std::string& second, const std::string& secondFolder) {
        return R"(
[product]
name = "Kestrel Editions"
[setup]
unattended = true
remove-other-variants = true
uninstaller = "uninst.exe"
[[variant]]
product-name = ")" +
               first + R"("
folder = )" + Literal(firstFolder) +
               R"(
[[variant.file]]
source = "a.txt"
[[variant]]
product-name = ")" +
               second + R"("
folder = )" + Literal(secondFolder) +
               R"(
[[variant.file]]
source = "a.txt"
)";
    };
    ASSERT_EQ(wintest::RunToEnd(
                  s.Build("standard.exe", manifest(standard, standardFolder, pro, proFolder))),
              0u);
    ASSERT_TRUE(Exists(standardFolder + "Uninstall.exe"));
    ASSERT_EQ(
        wintest::RunToEnd(s.Build("pro.exe", manifest(pro, proFolder, standard, standardFolder))),
        0u);
    // The stand-in ends with 2 at once, which does not say its variant is
    // gone: it is kept (the uninstaller's tests see a real one deleted).
    EXPECT_TRUE(Exists(standardFolder + "Uninstall.exe")) << "run with /X, ending with 2";
    EXPECT_TRUE(Exists(proFolder + "Uninstall.exe"));
    // Called only to remove the standard variant's registration. Its result is not checked.
    TakeRegistration(standard);
    // The pro variant installed last is registered, even though the standard one's uninstaller
    // stays in place.
    EXPECT_TRUE(TakeRegistration(pro).exists);
}

}  // namespace
