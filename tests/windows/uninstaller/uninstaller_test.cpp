// The uninstaller removes what its log names, and only that: files, emptied
// folders, shortcuts with the folders made for them, and the registration that
// starts it. A damaged or unfinished log removes nothing.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/rotate_sum.h"
#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tests/windows/test_support.h"
#include "tools/pack/pack.h"
#include "uninstaller/progress_window.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Content(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ReadBytes(const std::string& path) {
    Bytes b;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return b;
    b.resize(GetFileSize(f, nullptr));
    DWORD read = 0;
    if (!b.empty()) ReadFile(f, b.data(), static_cast<DWORD>(b.size()), &read, nullptr);
    CloseHandle(f);
    return b;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::string Unique(const std::string& name) {
    return name + " " + std::to_string(GetCurrentProcessId());
}

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE);
    return path;
}

// A file built next to the test program.
Bytes BesideTest(const char* name) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    return ReadBytes(Folder(self) + "\\" + name);
}

// The built uninstaller program.
Bytes UninstallerProgram() { return BesideTest(KESTREL_UNINSTALL_EXE); }

bool IsRegistered(const std::string& product) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallKey + product).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kFontsList[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The list of shared files, which Windows has from its installation; the
// installer never creates it.
void EnsureSharedList() {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_READ, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The value `name` of HKLM `key` as a number (for a count) or text; "" when
// missing.
std::string ValueOf(const char* key, const std::string& name) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return "";
    BYTE data[1024];
    DWORD type = 0, size = sizeof data - 1;
    const LONG result = RegQueryValueExA(opened, name.c_str(), nullptr, &type, data, &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return "";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    data[size] = 0;
    return reinterpret_cast<char*>(data);
}

void Register(const std::string& product, const std::string& uninstaller) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (kUninstallKey + product).c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string command = "\"" + uninstaller + "\"";
    RegSetValueExA(key, "UninstallString", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>(command.size() + 1));
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(product.c_str()),
                   static_cast<DWORD>(product.size() + 1));
    RegCloseKey(key);
}

struct BoxSearch {
    std::string text;
    HWND found;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM search) {
    BoxSearch* s = reinterpret_cast<BoxSearch*>(search);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window) ||
        wintest::DialogMessage(window).find(s->text) == std::string::npos)
        return TRUE;
    s->found = window;
    return FALSE;
}

// A message box whose message contains `text`, of any process: the
// uninstaller asks and tells from its copy in the temp folder. Waits up to 15 s.
HWND WaitForMessageBox(const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        BoxSearch search{text, nullptr};
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

// The copy deletes the installed uninstaller once that has ended, which is
// after the caller got its exit code. Waits up to 15 s for `path` to go.
bool GoneSoon(const std::string& path) {
    for (int i = 0; i < 300 && Exists(path); ++i) Sleep(50);
    return !Exists(path);
}

bool IsPendingAtRestart(const std::string& path) {
    std::string upper = path;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return wintest::PendingRenames().find(upper + "|") != std::string::npos;
}

// ---- Hand-made logs ----

void Put(Bytes* b, const Bytes& more) { b->insert(b->end(), more.begin(), more.end()); }

using logbytes::FilesSection;
using logbytes::Section;

// An uninstaller's whole file, its program included.
struct WholeFile {
    Bytes bytes;
};

// A product folder holding an uninstaller with `log` after its program (or
// the uninstaller `file`), and the files `names` (relative paths), registered
// under a name of its own.
struct HandMadeProduct {
    std::string folder, uninstaller, product;
    HandMadeProduct(const std::string& name, const Bytes& log,
                    const std::vector<std::string>& names)
        : HandMadeProduct(name, WholeFile{logbytes::Join({UninstallerProgram(), log})}, names) {}
    HandMadeProduct(const std::string& name, const WholeFile& file,
                    const std::vector<std::string>& names) {
        folder = wintest::TestFolder() + name;
        uninstaller = folder + "\\Uninstall.exe";
        product = Unique("Kestrel Hand " + name);
        CreateDirectoryA(folder.c_str(), nullptr);
        fixture::WriteFile(uninstaller, file.bytes);
        for (const std::string& n : names) {
            if (n.find('\\') != std::string::npos)
                CreateDirectoryA((folder + "\\" + Folder(n)).c_str(), nullptr);
            fixture::WriteFile(folder + "\\" + n, Content(n));
        }
        Register(product, uninstaller);
    }
    ~HandMadeProduct() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKey + product).c_str()); }
    DWORD RunSilently() const { return wintest::RunToEnd(uninstaller, "/S"); }
};

const Bytes kCompleteEnd = Section(kChunkEnd, kEndRecordLogComplete, {});

TEST(Uninstaller, ADamagedOrUnfinishedLogRemovesNothing) {
    const Bytes files = FilesSection({{".", "a.txt", 0}, {".", "b.txt", 0}});
    Bytes cut = files;
    cut.resize(cut.size() - 3);
    Put(&cut, kCompleteEnd);
    Bytes unfinished = files;
    Put(&unfinished, Section(kChunkEnd, 0, {}));
    Bytes noEnd = files;
    struct Case {
        const char* name;
        Bytes log;
    };
    const Case cases[] = {{"cut-record", cut}, {"unfinished", unfinished}, {"no-end", noEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandMadeProduct p(c.name, c.log, {"a.txt", "b.txt"});
        EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallLogRefused));
        EXPECT_TRUE(Exists(p.folder + "\\a.txt"));
        EXPECT_TRUE(Exists(p.folder + "\\b.txt"));
        EXPECT_TRUE(IsRegistered(p.product));
    }
}

TEST(Uninstaller, UninstallDataThatIsNotReadYetIsSaidToBeLeft) {
    Bytes log = FilesSection({{".", "a.txt", 0}});
    Put(&log, Section(kSectionVariantUninstall, 0, Content("registry entries")));
    Put(&log, kCompleteEnd);
    HandMadeProduct p("data-not-read", log, {"a.txt"});
    EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallItemsLeft));
    EXPECT_FALSE(Exists(p.folder + "\\a.txt"));
    EXPECT_FALSE(IsRegistered(p.product));
}

TEST(Uninstaller, AFileInUseIsRemovedAtTheNextRestart) {
    Bytes log = FilesSection({{".", "busy.txt", kLoggedCheckInUse}, {".", "idle.txt", 0}});
    Put(&log, kCompleteEnd);
    HandMadeProduct p("in-use", log, {"busy.txt", "idle.txt"});
    const std::string busy = p.folder + "\\busy.txt";
    HANDLE held = CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallRestartNeeded));
    CloseHandle(held);
    EXPECT_FALSE(Exists(p.folder + "\\idle.txt"));
    EXPECT_TRUE(Exists(busy));
    EXPECT_TRUE(IsPendingAtRestart(busy));
    // The uninstaller itself is deleted now, never left to the restart.
    EXPECT_TRUE(GoneSoon(p.uninstaller));
    EXPECT_FALSE(IsPendingAtRestart(p.uninstaller));
}

// Run by a person or with /S, the uninstaller removes its own file and the
// folder left empty, through its copy in the temp folder, and the caller
// still gets the outcome. Run with /X by an installer, it stays where it is:
// that installer deletes it.
TEST(Uninstaller, RemovesItselfAndItsFolderExceptWhenAnInstallerRunsIt) {
    struct Case {
        const char* name;
        const char* switches;
        bool selfRemoved;
    };
    const Case cases[] = {{"silent", "/S", true}, {"from-installer", "/X", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes log = FilesSection({{".\\Data", "b.txt", 0}, {".", "a.txt", 0}});
        Put(&log, kCompleteEnd);
        HandMadeProduct p(std::string("self-") + c.name, log, {"a.txt"});
        CreateDirectoryA((p.folder + "\\Data").c_str(), nullptr);
        fixture::WriteFile(p.folder + "\\Data\\b.txt", Content("b"));
        EXPECT_EQ(wintest::RunToEnd(p.uninstaller, c.switches), static_cast<DWORD>(kUninstallDone));
        EXPECT_FALSE(Exists(p.folder + "\\Data"));
        EXPECT_FALSE(IsRegistered(p.product));
        if (c.selfRemoved) {
            EXPECT_TRUE(GoneSoon(p.folder));
        } else {
            Sleep(500);  // time in which a copy, had one been started, would delete it
            EXPECT_TRUE(Exists(p.uninstaller));
        }
        EXPECT_FALSE(IsPendingAtRestart(p.uninstaller));
    }
}

// A removal that leaves logged items behind, or does not happen, keeps the
// uninstaller, so that it can be run again; its exit code reaches the caller.
TEST(Uninstaller, AnUnfinishedRemovalKeepsTheUninstallerAndPassesItsCode) {
    Bytes log = FilesSection({{".", "a.txt", 0}});
    Put(&log, Section(kSectionVariantUninstall, 0, Content("unknown data")));
    Put(&log, kCompleteEnd);
    HandMadeProduct p("self-kept", log, {"a.txt"});
    EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallItemsLeft));
    EXPECT_FALSE(Exists(p.folder + "\\a.txt"));
    Sleep(500);
    EXPECT_TRUE(Exists(p.uninstaller));
}

TEST(Uninstaller, AnUnknownSwitchIsRefusedBeforeAnythingIsRead) {
    Bytes log = FilesSection({{".", "a.txt", 0}});
    Put(&log, kCompleteEnd);
    HandMadeProduct p("bad-switch", log, {"a.txt"});
    // A message box says so; answer it so the program can end.
    wintest::Process process;
    ASSERT_TRUE(wintest::Start(process, p.uninstaller, "/Z"));
    HWND box = wintest::WaitForWindow(process.id, "#32770");
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.Wait(), static_cast<DWORD>(kUninstallBadSwitch));
    EXPECT_TRUE(Exists(p.folder + "\\a.txt"));
}

TEST(Uninstaller, WithoutSwitchesItAsksFirstAndTellsTheOutcome) {
    struct Case {
        const char* name;
        WPARAM answer;
        UninstallExitCode code;
        bool removed;
    };
    const Case cases[] = {{"yes", IDYES, kUninstallDone, true},
                          {"no", IDNO, kUninstallCancelled, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes log = FilesSection({{".", "a.txt", 0}});
        Put(&log, kCompleteEnd);
        HandMadeProduct p(std::string("asked-") + c.name, log, {"a.txt"});
        wintest::Process process;
        ASSERT_TRUE(wintest::Start(process, p.uninstaller));
        // The question names the product as registered.
        HWND question = WaitForMessageBox("Remove " + p.product);
        ASSERT_NE(question, nullptr);
        PostMessageA(question, WM_COMMAND, c.answer, 0);
        if (c.removed) {
            HWND done = WaitForMessageBox("was removed");
            ASSERT_NE(done, nullptr);
            PostMessageA(done, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(process.Wait(), static_cast<DWORD>(c.code));
        EXPECT_EQ(Exists(p.folder + "\\a.txt"), !c.removed);
        EXPECT_EQ(IsRegistered(p.product), !c.removed);
    }
}

// The package's texts section gives the title, the question (with the
// product's name in its place-holder), the progress window's heading and the
// final message, which that window owns.
TEST(Uninstaller, ItSpeaksWithThePackagesTexts) {
    const std::string texts("Adieu\0Really drop %s?\0Dropped.\0\0\0\0Dropping %s\0", 46);
    Bytes log = Section(kSectionUninstallTexts, 0, Content(texts));
    Put(&log, FilesSection({{".", "a.txt", 0}}));
    Put(&log, kCompleteEnd);
    HandMadeProduct p("texts", log, {"a.txt"});
    wintest::Process process;
    ASSERT_TRUE(wintest::Start(process, p.uninstaller));
    HWND question = WaitForMessageBox("Really drop " + p.product + "?");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(wintest::WindowText(question), "Adieu");
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    HWND done = WaitForMessageBox("Dropped.");
    ASSERT_NE(done, nullptr);
    HWND progress = GetWindow(done, GW_OWNER);
    EXPECT_EQ(wintest::WindowText(progress), "Adieu");
    EXPECT_EQ(wintest::WindowText(GetDlgItem(progress, kProgressHeadingId)),
              "Dropping " + p.product);
    PostMessageA(done, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.Wait(), static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(p.folder + "\\a.txt"));
}

// ---- A product installed by the real installer ----

// Builds the setup program for `manifest` (sources in `sources`) and runs it.
DWORD Install(const std::string& sources, const std::string& name, const std::string& manifest) {
    const kpack::Bytes package = kpack::BuildPackage(kpack::ParseManifest(manifest, sources));
    const std::string setup = sources + name;
    fixture::WriteFile(setup, kpack::SetupExeBytes(wintest::StubBytes(), package));
    return wintest::RunToEnd(setup);
}

TEST(Uninstaller, AnExtendedUninstallerRemovesBothInstallationsAndBothRegistrations) {
    const std::string sources = wintest::TestFolder() + "extend-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    fixture::WriteFile(sources + "base.txt", Content("base"));
    fixture::WriteFile(sources + "addon.txt", Content("addon"));
    const std::string folder = wintest::TestFolder() + "extended product";
    const std::string base = Unique("Kestrel Extended Base"),
                      addon = Unique("Kestrel Extended Addon");
    auto manifest = [&](const std::string& product, const std::string& flags,
                        const std::string& file) {
        return R"(
[product]
name = ")" + product +
               R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder +
               R"('
flags = )" + flags +
               R"(
[[variant.file]]
source = ")" + file +
               R"("
destination = ')" +
               file + R"('
)";
    };
    ASSERT_EQ(Install(sources, "base.exe", manifest(base, "[\"register-uninstall\"]", "base.txt")),
              0u);
    ASSERT_EQ(
        Install(sources, "addon.exe",
                manifest(addon, "[\"register-uninstall\", \"extend-uninstaller\"]", "addon.txt")),
        0u);
    ASSERT_TRUE(IsRegistered(base));
    ASSERT_TRUE(IsRegistered(addon));

    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(folder + "\\base.txt"));
    EXPECT_FALSE(Exists(folder + "\\addon.txt"));
    EXPECT_FALSE(IsRegistered(base));
    EXPECT_FALSE(IsRegistered(addon));
}

TEST(Uninstaller, RemovesAnInstalledProductAndKeepsTheUsersFiles) {
    const std::string sources = wintest::TestFolder() + "round-trip-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    for (const char* name : {"app.txt", "core.dat", "deep.dat", "tool.dll"})
        fixture::WriteFile(sources + name, Content(name));
    const std::string folder = wintest::TestFolder() + "round trip product";
    const std::string outside = wintest::TestFolder() + "round trip outside";
    const std::string product = Unique("Kestrel Round Trip");
    const std::string menu = Unique("Kestrel Round Trip Menu");
    ASSERT_EQ(Install(sources, "setup.exe",
                      R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "app.txt"
menu-shortcut = { name = "App", folders = [')" +
                          menu + R"(\Tools'] }
[[variant.file]]
source = "core.dat"
destination = 'Data\core.dat'
[[variant.file]]
source = "deep.dat"
destination = 'Data\Runtime\deep.dat'
[[variant.file]]
source = "tool.dll"
folder = "custom"
custom-folder = ')" + outside +
                          R"('
[[variant.file]]
destination = 'logs\app.log'
flags = ["log-only"]
)"),
              0u);

    const std::string link = ShellFolder(CSIDL_PROGRAMS) + "\\" + menu + "\\Tools\\App.lnk";
    ASSERT_TRUE(Exists(folder + "\\Data\\Runtime\\deep.dat"));
    ASSERT_TRUE(Exists(outside + "\\tool.dll"));
    ASSERT_TRUE(Exists(link));
    ASSERT_TRUE(IsRegistered(product));
    // What the user made in the product's folders stays, with its folder.
    CreateDirectoryA((folder + "\\My Data").c_str(), nullptr);
    fixture::WriteFile(folder + "\\My Data\\notes.txt", Content("mine"));

    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    for (const std::string& gone :
         {folder + "\\app.txt", folder + "\\Data", folder + "\\logs", outside + "\\tool.dll", link,
          Folder(link), Folder(Folder(link))})
        EXPECT_FALSE(Exists(gone)) << gone;
    EXPECT_TRUE(Exists(ShellFolder(CSIDL_PROGRAMS)));
    EXPECT_EQ(ReadBytes(folder + "\\My Data\\notes.txt"), Content("mine"));
    EXPECT_FALSE(IsRegistered(product));
    // A folder named in full may hold anything; only its file is removed.
    EXPECT_TRUE(Exists(outside));
    // The uninstaller goes too, now, not at a restart that might come after a
    // new installation at the same place; the user's folder keeps the product's.
    const std::string self = folder + "\\Uninstall.exe";
    EXPECT_TRUE(GoneSoon(self));
    EXPECT_FALSE(IsPendingAtRestart(self));
    EXPECT_TRUE(Exists(folder + "\\My Data\\notes.txt"));
}

// Besides its name and command, the registration tells what Windows' list of
// programs and management tools show: the quiet command (which works), the
// folder, the version, publisher, icon and size from the package.
TEST(Uninstaller, TheRegistrationTellsTheListOfProgramsAboutTheProduct) {
    const std::string sources = wintest::TestFolder() + "details-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    const Bytes program = UninstallerProgram();
    fixture::WriteFile(sources + "uninst.exe", program);
    fixture::WriteFile(sources + "app.exe", Bytes(5000, 'a'));
    const std::string folder = wintest::TestFolder() + "details product";
    const std::string product = Unique("Kestrel Details");
    ASSERT_EQ(Install(sources, "setup.exe", R"(
[product]
name = ")" + product + R"("
version = "2.5.1"
publisher = "Kestrel Tests"
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
display-icon = "app.exe"
[[variant.file]]
source = "app.exe"
)"),
              0u);
    const std::string key = kUninstallKey + product;
    const std::string uninstaller = folder + "\\Uninstall.exe";
    EXPECT_EQ(ValueOf(key.c_str(), "QuietUninstallString"), "\"" + uninstaller + "\" /S");
    EXPECT_EQ(ValueOf(key.c_str(), "InstallLocation"), folder);
    EXPECT_EQ(ValueOf(key.c_str(), "DisplayVersion"), "2.5.1");
    EXPECT_EQ(ValueOf(key.c_str(), "Publisher"), "Kestrel Tests");
    EXPECT_EQ(ValueOf(key.c_str(), "DisplayIcon"), folder + "\\app.exe");
    // The program, its texts and end record, and the file, in whole KiB.
    const size_t bytes = program.size() + 8 + 5000;
    EXPECT_EQ(ValueOf(key.c_str(), "EstimatedSize"), std::to_string((bytes + 1023) / 1024));
    // What a management tool would run does remove the product.
    EXPECT_EQ(wintest::RunToEnd(uninstaller, "/S"), static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(IsRegistered(product));
    EXPECT_TRUE(GoneSoon(folder));
}

// A file that names itself as a font: an offset table whose one table is
// 'name', holding the Macintosh full name `name`. Enough for the fonts list.
Bytes NamedFont(const std::string& name) {
    Bytes b;
    b.reserve(12 + 16 + 6 + 12 + name.size());
    b.resize(12 + 16 + 6 + 12);
    auto big16 = [&](size_t at, size_t v) {
        b[at] = static_cast<uint8_t>(v >> 8);
        b[at + 1] = static_cast<uint8_t>(v);
    };
    big16(0, 1);  // version 1.0
    big16(4, 1);  // one table
    memcpy(&b[12], "name", 4);
    big16(12 + 10, 28);     // the name table's offset
    big16(28 + 2, 1);       // one record
    big16(28 + 4, 6 + 12);  // its strings follow the record
    big16(34, 1);           // platform Macintosh
    big16(34 + 6, 4);       // full name
    big16(34 + 8, name.size());
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

// A font, a self-registering library and a shared file are undone before
// they go: the fonts list loses the font's value, the library's
// DllUnregisterServer runs on it, and a shared file's count falls by one;
// only its last user removes it.
TEST(Uninstaller, FontsComponentsAndSharedFilesAreUndoneBeforeTheyGo) {
    const std::string sources = wintest::TestFolder() + "integrated-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    const std::string font = Unique("Kestrel Uninstall Sans");
    const std::string fontFile =
        "kestrel-uninstall-" + std::to_string(GetCurrentProcessId()) + ".ttf";
    fixture::WriteFile(sources + fontFile, NamedFont(font));
    fixture::WriteFile(sources + "server.dll", BesideTest(KESTREL_REGISTRATION_DLL));
    fixture::WriteFile(sources + "common.dat", Content("shared"));
    const std::string registrations = sources + "registrations.log";
    SetEnvironmentVariableA("KESTREL_REGISTRATION_LOG", registrations.c_str());
    EnsureSharedList();
    const std::string common = wintest::TestFolder() + "common files";
    const std::string sharedFile = common + "\\common.dat";
    auto manifest = [&](const std::string& product, const std::string& folder, bool withFont) {
        std::string m = R"(
[product]
name = ")" + product + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "common.dat"
folder = "custom"
custom-folder = ')" + common +
                        R"('
shared = true
)";
        if (withFont)
            m += R"(
[[variant.file]]
source = "server.dll"
register = "library"
[[variant.file]]
source = ")" + fontFile +
                 R"("
font = true
)";
        return m;
    };
    const std::string first = wintest::TestFolder() + "integrated first",
                      second = wintest::TestFolder() + "integrated second";
    ASSERT_EQ(Install(sources, "first.exe", manifest(Unique("Kestrel Integrated 1"), first, true)),
              0u);
    ASSERT_EQ(
        Install(sources, "second.exe", manifest(Unique("Kestrel Integrated 2"), second, false)),
        0u);
    const std::string fontPath = ShellFolder(CSIDL_FONTS) + "\\" + fontFile;
    ASSERT_TRUE(Exists(fontPath));
    ASSERT_EQ(ValueOf(kFontsList, font + " (TrueType)"), fontFile);
    ASSERT_EQ(ValueOf(kSharedDlls, sharedFile), "2");

    EXPECT_EQ(wintest::RunToEnd(first + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(fontPath));
    EXPECT_EQ(ValueOf(kFontsList, font + " (TrueType)"), "");
    EXPECT_FALSE(Exists(first + "\\server.dll"));
    const std::string log(reinterpret_cast<const char*>(ReadBytes(registrations).data()),
                          ReadBytes(registrations).size());
    EXPECT_NE(log.find("unregister " + first + "\\server.dll"), std::string::npos) << log;
    // The second product still uses the shared file.
    EXPECT_TRUE(Exists(sharedFile));
    EXPECT_EQ(ValueOf(kSharedDlls, sharedFile), "1");

    EXPECT_EQ(wintest::RunToEnd(second + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(sharedFile));
    EXPECT_EQ(ValueOf(kSharedDlls, sharedFile), "");
    EXPECT_TRUE(GoneSoon(second));
}

// Without /S, a shared file's last user asks before removing it; "No" keeps
// it (its count is gone either way: no listed product uses it any more).
TEST(Uninstaller, TheLastUserOfASharedFileAsksBeforeRemovingIt) {
    for (WPARAM answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        const std::string common = wintest::TestFolder() + "asked common";
        CreateDirectoryA(common.c_str(), nullptr);
        const std::string shared = common + "\\asked.dll";
        fixture::WriteFile(shared, Content("shared"));
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD one = 1;
        RegSetValueExA(key, shared.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                       sizeof one);
        RegCloseKey(key);
        Bytes log = FilesSection({{common, "asked.dll", kLoggedSharedCount}});
        Put(&log, kCompleteEnd);
        HandMadeProduct p(answer == IDYES ? "shared-yes" : "shared-no", log, {});
        wintest::Process process;
        ASSERT_TRUE(wintest::Start(process, p.uninstaller));
        HWND question = WaitForMessageBox("Remove " + p.product);
        ASSERT_NE(question, nullptr);
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        HWND sharedQuestion = WaitForMessageBox(shared);
        ASSERT_NE(sharedQuestion, nullptr);
        PostMessageA(sharedQuestion, WM_COMMAND, answer, 0);
        HWND done = WaitForMessageBox("was removed");
        ASSERT_NE(done, nullptr);
        PostMessageA(done, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(process.Wait(), static_cast<DWORD>(kUninstallDone));
        EXPECT_EQ(Exists(shared), answer == IDNO);
        EXPECT_EQ(ValueOf(kSharedDlls, shared), "");
        DeleteFileA(shared.c_str());
    }
}

// ---- Logs changed after the installation ----

std::string WindowsFolder() {
    char path[MAX_PATH] = "";
    GetWindowsDirectoryA(path, sizeof path);
    return path;
}

std::string IniValue(const std::string& file, const char* section, const char* key) {
    char value[64] = "";
    GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
    return value;
}

std::string UserValue(const std::string& key, const char* name) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "";
    char data[64] = "";
    DWORD size = sizeof data - 1, type = 0;
    RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    return data;
}

// The product of the table below: two files, one in a folder it made.
const std::vector<std::string> kProductFiles = {"app.exe", "data\\core.dat"};
const Bytes kProductLog =
    logbytes::Join({FilesSection({{".", "app.exe", 0}, {".\\data", "core.dat", 0}}),
                    logbytes::MadeFoldersSection({".", ".\\data"})});

// Something of someone else's that a changed log names, made before the
// uninstaller runs and looked at after.
struct Foreign {
    const char* name;
    Bytes sections;         // what the change adds to the product's log
    bool alsoInAnOlderLog;  // the change can be made to a log without a digest as well
    DWORD olderLogExit;     // the uninstaller's code for that older log
    std::function<void(const std::string& folder)> make;
    std::function<bool(const std::string& folder)> intact;
};

// Changes that make a log name what is not the product's, made after the
// log was sealed: the uninstaller refuses it and removes nothing. Made to a log of
// the older form, without a digest, the same change cannot pass for the
// installation's own: what it names outside the installation's places is
// left, and said to be left, while the product itself goes.
TEST(Uninstaller, AChangedLogRemovesNothingForeign) {
    const std::string tag = std::to_string(GetCurrentProcessId());
    const std::string windowsFile = "kestrel-foreign-" + tag + ".txt";
    const std::string outsideFolder = "Z:\\tmp", outsideFile = "kestrel-foreign-" + tag + ".txt";
    const std::string deep = ShellFolder(CSIDL_PROGRAMS) + "\\Kestrel Deep " + tag;
    const std::string deepest = deep + "\\1\\2\\3\\4";
    const std::string foreignKey = "Software\\Kestrel Foreign " + tag;
    const std::string iniName = "kestrel-foreign-" + tag + ".ini";
    const std::string iniPath = WindowsFolder() + "\\" + iniName;
    auto writeMarker = [](const std::string& path) { fixture::WriteFile(path, Content("theirs")); };
    auto holdsMarker = [](const std::string& path) { return ReadBytes(path) == Content("theirs"); };
    const std::vector<Foreign> cases = {
        {"a file in the Windows folder", FilesSection({{WindowsFolder(), windowsFile, 0}}), true,
         kUninstallItemsLeft,
         [&](const std::string&) { writeMarker(WindowsFolder() + "\\" + windowsFile); },
         [&](const std::string&) { return holdsMarker(WindowsFolder() + "\\" + windowsFile); }},
        {"a file outside drive C:", FilesSection({{outsideFolder, outsideFile, 0}}), true,
         kUninstallItemsLeft,
         [&](const std::string&) { writeMarker(outsideFolder + "\\" + outsideFile); },
         [&](const std::string&) { return holdsMarker(outsideFolder + "\\" + outsideFile); }},
        {"a user's file in the product's folder", FilesSection({{".", "user-data.txt", 0}}), false,
         0, [&](const std::string& folder) { writeMarker(folder + "\\user-data.txt"); },
         [&](const std::string& folder) { return holdsMarker(folder + "\\user-data.txt"); }},
        {"a shortcut five folders deep", logbytes::ShortcutsSection({{5, deepest, "gone.lnk"}}),
         true, kUninstallDone,
         [&](const std::string&) {
             std::string path = deep;
             CreateDirectoryA(path.c_str(), nullptr);
             for (const char* level : {"\\1", "\\2", "\\3", "\\4"})
                 CreateDirectoryA((path += level).c_str(), nullptr);
         },
         [&](const std::string&) { return Exists(deepest); }},
        {"a registry value of another program",
         logbytes::RemovalListSection({{kRemoveRegistryValueRecord, 1, foreignKey, "Keep", ""}}),
         true, kUninstallItemsLeft,
         [&](const std::string&) {
             HKEY key;
             RegCreateKeyExA(HKEY_CURRENT_USER, foreignKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                             nullptr, &key, nullptr);
             RegSetValueExA(key, "Keep", 0, REG_SZ, reinterpret_cast<const BYTE*>("theirs"), 7);
             RegCloseKey(key);
         },
         [&](const std::string&) { return UserValue(foreignKey, "Keep") == "theirs"; }},
        {"an INI key of another program",
         logbytes::RemovalListSection({{kRemoveIniEntryRecord, 0, iniName, "Theirs", "Key"}}), true,
         kUninstallItemsLeft,
         [&](const std::string&) {
             WritePrivateProfileStringA("Theirs", "Key", "theirs", iniPath.c_str());
         },
         [&](const std::string&) { return IniValue(iniPath, "Theirs", "Key") == "theirs"; }},
        {"one byte of a logged name flipped",
         {},
         false,
         0,
         [](const std::string&) {},
         [](const std::string&) { return true; }},
    };
    int index = 0;
    for (const Foreign& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string n = std::to_string(index++);
        // Sealed as the installer leaves it, then changed.
        const Bytes program = UninstallerProgram();
        Bytes file = logbytes::Sealed(logbytes::Join({program, kProductLog}));
        const size_t digestAt = program.size() + kProductLog.size();
        file.insert(file.begin() + static_cast<long>(digestAt), c.sections.begin(),
                    c.sections.end());
        if (c.sections.empty()) file[program.size() + 8 + 4 + 2 + 1 + 2] ^= 0x01;  // "app.exe"
        {
            HandMadeProduct p("changed-" + n, WholeFile{file}, kProductFiles);
            c.make(p.folder);
            EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallLogRefused));
            EXPECT_TRUE(c.intact(p.folder));
            for (const std::string& f : kProductFiles)
                EXPECT_TRUE(Exists(p.folder + "\\" + f)) << f;
            EXPECT_TRUE(IsRegistered(p.product));
        }
        if (!c.alsoInAnOlderLog) continue;
        SCOPED_TRACE("in an older log");
        HandMadeProduct p(
            "older-" + n,
            logbytes::Join({FilesSection({{".", "app.exe", 0}, {".\\data", "core.dat", 0}}),
                            c.sections, kCompleteEnd}),
            kProductFiles);
        c.make(p.folder);
        EXPECT_EQ(p.RunSilently(), c.olderLogExit);
        EXPECT_TRUE(c.intact(p.folder));
        for (const std::string& f : kProductFiles) EXPECT_FALSE(Exists(p.folder + "\\" + f)) << f;
    }
    DeleteFileA((WindowsFolder() + "\\" + windowsFile).c_str());
    DeleteFileA((outsideFolder + "\\" + outsideFile).c_str());
    DeleteFileA(iniPath.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, foreignKey.c_str());
    for (std::string path = deepest; path.size() >= deep.size(); path = Folder(path))
        RemoveDirectoryA(path.c_str());
}

// A sealed log removes the folders it lists as made, and no other: an empty
// folder that was there before stays, and with it the product's folder.
TEST(Uninstaller, OnlyTheFoldersTheInstallationMadeAreRemoved) {
    const Bytes log =
        logbytes::Join({FilesSection({{".\\data", "core.dat", 0}, {".\\old", "a.txt", 0}}),
                        logbytes::MadeFoldersSection({".", ".\\data"})});
    HandMadeProduct p("made-folders",
                      WholeFile{logbytes::Sealed(logbytes::Join({UninstallerProgram(), log}))},
                      {"data\\core.dat", "old\\a.txt"});
    EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(p.folder + "\\data"));
    EXPECT_FALSE(Exists(p.folder + "\\old\\a.txt"));
    EXPECT_TRUE(Exists(p.folder + "\\old")) << "there before: not made by the installation";
    EXPECT_TRUE(GoneSoon(p.uninstaller));
    EXPECT_TRUE(Exists(p.folder));
}

// The user's own settings file, which an only-if-absent entry kept, survives
// the uninstallation of the product that found it.
TEST(Uninstaller, AFileTheInstallationKeptIsNeverRemoved) {
    const std::string sources = wintest::TestFolder() + "kept-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    fixture::WriteFile(sources + "app.txt", Content("app"));
    fixture::WriteFile(sources + "settings.ini", Content("[Paths]\r\nRoot=default\r\n"));
    const std::string folder = wintest::TestFolder() + "kept product";
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\data").c_str(), nullptr);
    const Bytes users = Content("[Paths]\r\nRoot=mine\r\n");
    fixture::WriteFile(folder + "\\data\\settings.ini", users);
    ASSERT_EQ(Install(sources, "setup.exe", R"(
[product]
name = ")" + Unique("Kestrel Kept") + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "app.txt"
[[variant.file]]
source = "settings.ini"
destination = 'data\settings.ini'
flags = ["only-if-absent"]
)"),
              0u);
    ASSERT_EQ(ReadBytes(folder + "\\data\\settings.ini"), users);
    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(Exists(folder + "\\app.txt"));
    EXPECT_EQ(ReadBytes(folder + "\\data\\settings.ini"), users);
}

// The copy that removes is killed while it asks about a shared file, halfway
// through: the uninstaller that started it ends with a failure, whatever code
// the copy was killed with, and says so.
TEST(Uninstaller, ACopyKilledPartWayGivesAFailure) {
    const std::string common = wintest::TestFolder() + "killed common";
    CreateDirectoryA(common.c_str(), nullptr);
    const std::string shared = common + "\\asked.dll";
    fixture::WriteFile(shared, Content("shared"));
    EnsureSharedList();
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    const DWORD one = 1;
    RegSetValueExA(key, shared.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                   sizeof one);
    RegCloseKey(key);
    std::vector<logbytes::FileRecord> records;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back("f" + std::to_string(i) + ".txt");
        records.push_back({".", names.back(), 0});
        // Removed from the last record: the shared file comes halfway.
        if (i == 24) records.push_back({common, "asked.dll", kLoggedSharedCount});
    }
    Bytes log = FilesSection(records);
    Put(&log, kCompleteEnd);
    HandMadeProduct p("killed", log, names);
    wintest::Process process;
    ASSERT_TRUE(wintest::Start(process, p.uninstaller));
    HWND question = WaitForMessageBox("Remove " + p.product);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    HWND sharedQuestion = WaitForMessageBox(shared);
    ASSERT_NE(sharedQuestion, nullptr);
    DWORD copyId = 0;
    GetWindowThreadProcessId(sharedQuestion, &copyId);
    ASSERT_NE(copyId, process.id) << "the copy asks, not the original";
    HANDLE copy = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, copyId);
    ASSERT_NE(copy, nullptr);
    TerminateProcess(copy, 0);  // the code a finished removal would have
    WaitForSingleObject(copy, 15000);
    CloseHandle(copy);
    HWND told = WaitForMessageBox("stopped before it had finished");
    ASSERT_NE(told, nullptr);
    PostMessageA(told, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.Wait(), static_cast<DWORD>(kUninstallCopyFailed));
    EXPECT_TRUE(Exists(p.folder + "\\f0.txt")) << "the removal stopped halfway";
    EXPECT_FALSE(Exists(p.folder + "\\f49.txt"));
    EXPECT_TRUE(Exists(p.uninstaller)) << "kept, to be run again";
    EXPECT_TRUE(IsRegistered(p.product));
    DeleteFileA(shared.c_str());
}

// ---- The round trip ----

// What an installation may change, as lines to compare: every file below
// `folders` with its size and sum, the registry trees below `keys` (HKLM)
// with their values, the listed values of `values` (HKLM key, value name),
// and the entries of the INI files `inis`.
struct Snapshot {
    std::vector<std::string> folders, keys, inis;
    std::vector<std::pair<std::string, std::string>> values;

    void Files(const std::string& folder, std::vector<std::string>* out) const {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                out->push_back("folder " + path);
                Files(path, out);
            } else {
                const Bytes b = ReadBytes(path);
                out->push_back("file " + path + " " + std::to_string(b.size()) + " " +
                               std::to_string(RotateSum(b.data(), b.size(), 0)));
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }

    static void Tree(HKEY root, const std::string& key, std::vector<std::string>* out) {
        HKEY opened;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return;
        out->push_back("key " + key);
        char name[256];
        BYTE data[1024];
        for (DWORD i = 0;; ++i) {
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValueA(opened, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
                ERROR_SUCCESS)
                break;
            out->push_back("value " + key + "|" + name + "=" + std::to_string(type) + ":" +
                           std::string(reinterpret_cast<char*>(data), dataSize));
        }
        std::vector<std::string> subKeys;
        for (DWORD i = 0;; ++i) {
            DWORD nameSize = sizeof name;
            if (RegEnumKeyExA(opened, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            subKeys.push_back(name);
        }
        RegCloseKey(opened);
        for (const std::string& sub : subKeys) Tree(root, key + "\\" + sub, out);
    }

    static void IniEntries(const std::string& file, std::vector<std::string>* out) {
        char sections[4096] = "";
        GetPrivateProfileSectionNamesA(sections, sizeof sections, file.c_str());
        for (const char* s = sections; *s; s += strlen(s) + 1) {
            char entries[4096] = "";
            GetPrivateProfileSectionA(s, entries, sizeof entries, file.c_str());
            out->push_back("ini " + file + " [" + s + "]");
            for (const char* e = entries; *e; e += strlen(e) + 1)
                out->push_back("ini " + file + " [" + s + "] " + e);
        }
    }

    std::vector<std::string> Take() const {
        std::vector<std::string> out;
        for (const std::string& f : folders) Files(f, &out);
        for (const std::string& k : keys) Tree(HKEY_LOCAL_MACHINE, k, &out);
        for (const auto& [key, value] : values)
            out.push_back("listed " + key + "|" + value + "=" + ValueOf(key.c_str(), value));
        for (const std::string& i : inis) IniEntries(i, &out);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The example's kind of product, with everything an uninstaller has to undo:
// files in sub-folders, a menu shortcut, a font, a self-registering library,
// a shared file, registry values (under its own key, one remembering its
// folder) and INI entries (one in an INI file of its own, one in a file that
// was there before and stays). Installed and removed with /S, the system is
// as it was, except for what the user made in the product's folder.
TEST(Uninstaller, ARoundTripLeavesTheSystemAsItWasAndTheUsersFiles) {
    const std::string sources = wintest::TestFolder() + "round-trip-full-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    const std::string tag = std::to_string(GetCurrentProcessId());
    const std::string product = "Kestrel Full Round Trip " + tag;
    const std::string font = "Kestrel Round Trip Sans " + tag;
    const std::string fontFile = "kestrel-round-trip-" + tag + ".ttf";
    fixture::WriteFile(sources + fontFile, NamedFont(font));
    fixture::WriteFile(sources + "server.dll", BesideTest(KESTREL_REGISTRATION_DLL));
    fixture::WriteFile(sources + "common.dat", Content("shared"));
    fixture::WriteFile(sources + "app.txt", Content("app"));
    fixture::WriteFile(sources + "settings.ini", Content("[Paths]\r\nRoot=\r\n"));
    fixture::WriteFile(sources + "deep.dat", Content("deep"));
    const std::string registrations = sources + "registrations.log";
    SetEnvironmentVariableA("KESTREL_REGISTRATION_LOG", registrations.c_str());
    EnsureSharedList();

    const std::string base = wintest::TestFolder() + "round trip full";
    const std::string folder = base + "\\" + product;
    const std::string common = base + "\\common";
    const std::string menu = ShellFolder(CSIDL_PROGRAMS) + "\\" + product;
    const std::string otherIni = base + "\\other.ini";
    CreateDirectoryA(base.c_str(), nullptr);
    CreateDirectoryA(common.c_str(), nullptr);
    // An INI file that was there before, with entries of its own.
    WritePrivateProfileStringA("Other", "Kept", "yes", otherIni.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, otherIni.c_str());
    const std::string ownKey = "Software\\" + product;
    const std::string sharedPath = common + "\\common.dat";

    Snapshot snapshot;
    snapshot.folders = {base, menu, ShellFolder(CSIDL_FONTS)};
    snapshot.keys = {ownKey, kUninstallKey + product};
    snapshot.values = {{kSharedDlls, sharedPath}, {kFontsList, font + " (TrueType)"}};
    snapshot.inis = {otherIni};
    const std::vector<std::string> before = snapshot.Take();

    ASSERT_EQ(Install(sources, "setup.exe",
                      R"(
[product]
name = ")" + product + R"("
version = "1.0"
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
folder-registry = { root = "HKLM", key = ')" +
                          ownKey +
                          R"(', value = "InstallDir", remember = true }
[[variant.file]]
source = "app.txt"
menu-shortcut = { name = "App", folders = [')" +
                          product + R"(\Tools'] }
[[variant.file]]
source = "settings.ini"
destination = 'data\settings.ini'
[[variant.file]]
source = "deep.dat"
destination = 'data\deep\deep.dat'
[[variant.file]]
source = "server.dll"
register = "library"
[[variant.file]]
source = ")" + fontFile + R"("
font = true
[[variant.file]]
source = "common.dat"
folder = "custom"
custom-folder = ')" + common +
                          R"('
shared = true
[[variant.ini]]
file = 'data\settings.ini'
section = "Paths"
key = "Root"
value = "#InstallDir#"
[[variant.ini]]
file = ')" + otherIni + R"('
section = "Product"
key = "Folder"
value = "#InstallDir#"
remove-on-uninstall = true
[[variant.registry]]
root = "HKLM"
key = ')" + ownKey + R"(\Settings'
name = "Colour"
value = "blue"
)"),
              0u);
    const std::vector<std::string> installed = snapshot.Take();
    ASSERT_NE(installed, before);
    // What the installation did is there to be undone.
    ASSERT_TRUE(Exists(menu + "\\Tools\\App.lnk"));
    ASSERT_EQ(ValueOf((ownKey + "\\Settings").c_str(), "Colour"), "blue");
    ASSERT_EQ(ValueOf(kSharedDlls, sharedPath), "1");
    ASSERT_EQ(ValueOf(kFontsList, font + " (TrueType)"), fontFile);
    char folderInIni[MAX_PATH] = "";
    GetPrivateProfileStringA("Product", "Folder", "", folderInIni, sizeof folderInIni,
                             otherIni.c_str());
    ASSERT_EQ(std::string(folderInIni), folder);
    // The user's own file in the product's folder.
    CreateDirectoryA((folder + "\\My Data").c_str(), nullptr);
    fixture::WriteFile(folder + "\\My Data\\notes.txt", Content("mine"));

    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_TRUE(GoneSoon(folder + "\\Uninstall.exe"));
    EXPECT_EQ(ReadBytes(folder + "\\My Data\\notes.txt"), Content("mine"));
    const std::string unregistered =
        std::string(reinterpret_cast<const char*>(ReadBytes(registrations).data()),
                    ReadBytes(registrations).size());
    EXPECT_NE(unregistered.find("unregister " + folder + "\\server.dll"), std::string::npos)
        << unregistered;
    // Without the user's file, nothing differs from before.
    DeleteFileA((folder + "\\My Data\\notes.txt").c_str());
    RemoveDirectoryA((folder + "\\My Data").c_str());
    RemoveDirectoryA(folder.c_str());
    const std::vector<std::string> after = snapshot.Take();
    EXPECT_EQ(after, before);
    for (const std::string& line : after)
        if (std::find(before.begin(), before.end(), line) == before.end())
            ADD_FAILURE() << "left: " << line;
    for (const std::string& line : before)
        if (std::find(after.begin(), after.end(), line) == after.end())
            ADD_FAILURE() << "lost: " << line;
}

// An installer removes another variant of its package first, running that
// variant's uninstaller with /X and deleting it when it says it is done.
TEST(Uninstaller, AnInstallerRemovesAnotherVariantThroughIt) {
    const std::string sources = wintest::TestFolder() + "variant-sources\\";
    CreateDirectoryA(sources.c_str(), nullptr);
    fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
    fixture::WriteFile(sources + "a.txt", Content("a"));
    const std::string standard = Unique("Kestrel Standard Edition"),
                      pro = Unique("Kestrel Pro Edition");
    const std::string standardFolder = wintest::TestFolder() + "standard edition",
                      proFolder = wintest::TestFolder() + "pro edition";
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
folder = ')" + firstFolder +
               R"('
[[variant.file]]
source = "a.txt"
[[variant]]
product-name = ")" +
               second + R"("
folder = ')" + secondFolder +
               R"('
[[variant.file]]
source = "a.txt"
)";
    };
    // Intact, the standard edition goes with its uninstaller and folder. With
    // its log damaged, its uninstaller refuses: it is kept, with the edition
    // it can still remove, and the pro edition is installed all the same.
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "intact");
        ASSERT_EQ(
            Install(sources, "standard.exe", manifest(standard, standardFolder, pro, proFolder)),
            0u);
        ASSERT_TRUE(Exists(standardFolder + "\\a.txt"));
        const std::string uninstaller = standardFolder + "\\Uninstall.exe";
        if (damaged) {
            Bytes file = ReadBytes(uninstaller);
            file[file.size() - 6] = 0;  // the end record's flags: an unfinished log
            fixture::WriteFile(uninstaller, file);
        }
        ASSERT_EQ(Install(sources, "pro.exe", manifest(pro, proFolder, standard, standardFolder)),
                  0u);
        EXPECT_EQ(Exists(standardFolder + "\\a.txt"), damaged);
        EXPECT_EQ(Exists(uninstaller), damaged);
        EXPECT_EQ(Exists(standardFolder), damaged);
        EXPECT_EQ(IsRegistered(standard), damaged);
        EXPECT_TRUE(Exists(proFolder + "\\a.txt"));
        EXPECT_TRUE(IsRegistered(pro));
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKey + pro).c_str());
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKey + standard).c_str());
        wintest::RemoveTree(standardFolder + "\\");
    }
}

}  // namespace
