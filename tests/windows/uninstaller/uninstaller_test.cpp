// The uninstaller removes what its log names, and only that: files, emptied
// folders, shortcuts with the folders made for them, and the registration that
// starts it. A damaged or unfinished log removes nothing.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/uninstall_key.h"
#include "package/chunk_ids.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tests/windows/test_support.h"
#include "tools/pack/pack.h"
#include "uninstaller/uninstall_exit_codes.h"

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

// The built uninstaller program, next to the test program.
Bytes UninstallerProgram() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    return ReadBytes(Folder(self) + "\\" + KESTREL_UNINSTALL_EXE);
}

bool IsRegistered(const std::string& product) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallKey + product).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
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

// ---- Hand-made logs ----

void Put(Bytes* b, const Bytes& more) { b->insert(b->end(), more.begin(), more.end()); }

using logbytes::FilesSection;
using logbytes::Section;

// A product folder holding an uninstaller with `log` after its program, and
// the files `names` (relative paths), registered under a name of its own.
struct HandMadeProduct {
    std::string folder, uninstaller, product;
    HandMadeProduct(const std::string& name, const Bytes& log,
                    const std::vector<std::string>& names) {
        folder = wintest::TestFolder() + name;
        uninstaller = folder + "\\Uninstall.exe";
        product = Unique("Kestrel Hand " + name);
        CreateDirectoryA(folder.c_str(), nullptr);
        Bytes file = UninstallerProgram();
        Put(&file, log);
        fixture::WriteFile(uninstaller, file);
        for (const std::string& n : names) fixture::WriteFile(folder + "\\" + n, Content(n));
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

TEST(Uninstaller, FilesWhoseStepsAreNotBuiltYetAreLeftAndSaidSo) {
    Bytes log = FilesSection({{".", "plain.txt", 0},
                              {".", "shared.dll", kLoggedSharedCount},
                              {".", "font.ttf", kLoggedFont},
                              {".", "server.dll", kLoggedSelfRegister}});
    Put(&log, kCompleteEnd);
    HandMadeProduct p("not-built", log, {"plain.txt", "shared.dll", "font.ttf", "server.dll"});
    EXPECT_EQ(p.RunSilently(), static_cast<DWORD>(kUninstallItemsLeft));
    EXPECT_FALSE(Exists(p.folder + "\\plain.txt"));
    for (const char* kept : {"shared.dll", "font.ttf", "server.dll"})
        EXPECT_TRUE(Exists(p.folder + "\\" + kept)) << kept;
    EXPECT_FALSE(IsRegistered(p.product));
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
    std::string upper = busy;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(wintest::PendingRenames().find(upper + "|"), std::string::npos);
}

TEST(Uninstaller, AnUnknownSwitchIsRefusedBeforeAnythingIsRead) {
    Bytes log = FilesSection({{".", "a.txt", 0}});
    Put(&log, kCompleteEnd);
    HandMadeProduct p("bad-switch", log, {"a.txt"});
    // A message box says so; answer it so the program can end.
    wintest::Process process;
    ASSERT_TRUE(wintest::Start(process, p.uninstaller, "/Q"));
    HWND box = wintest::WaitForWindow(process.id, "#32770");
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(process.Wait(), static_cast<DWORD>(kUninstallBadSwitch));
    EXPECT_TRUE(Exists(p.folder + "\\a.txt"));
}

// A message box of `process` whose message contains `text`; waits up to 15 s.
HWND WaitForMessageBox(const wintest::Process& process, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        for (HWND box : wintest::TopLevelWindows(process.id, "#32770"))
            if (wintest::DialogMessage(box).find(text) != std::string::npos) return box;
        Sleep(50);
    }
    return nullptr;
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
        HWND question = WaitForMessageBox(process, "Remove " + p.product);
        ASSERT_NE(question, nullptr);
        PostMessageA(question, WM_COMMAND, c.answer, 0);
        if (c.removed) {
            HWND done = WaitForMessageBox(process, "was removed");
            ASSERT_NE(done, nullptr);
            PostMessageA(done, WM_COMMAND, IDOK, 0);
        }
        EXPECT_EQ(process.Wait(), static_cast<DWORD>(c.code));
        EXPECT_EQ(Exists(p.folder + "\\a.txt"), !c.removed);
        EXPECT_EQ(IsRegistered(p.product), !c.removed);
    }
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
    // The running uninstaller stays for now, and is not left to a restart that
    // might come after a new installation at the same place.
    const std::string self = folder + "\\Uninstall.exe";
    EXPECT_TRUE(Exists(self));
    std::string upper = self;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(wintest::PendingRenames().find(upper + "|"), std::string::npos);
}

// An installer removes another variant of its package first, running that
// variant's uninstaller with /X and deleting it when it has ended.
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
    ASSERT_EQ(Install(sources, "standard.exe", manifest(standard, standardFolder, pro, proFolder)),
              0u);
    ASSERT_TRUE(Exists(standardFolder + "\\a.txt"));
    ASSERT_EQ(Install(sources, "pro.exe", manifest(pro, proFolder, standard, standardFolder)), 0u);
    EXPECT_FALSE(Exists(standardFolder + "\\a.txt"));
    EXPECT_FALSE(Exists(standardFolder + "\\Uninstall.exe"));
    EXPECT_FALSE(IsRegistered(standard));
    EXPECT_TRUE(Exists(proFolder + "\\a.txt"));
    EXPECT_TRUE(IsRegistered(pro));
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKey + pro).c_str());
}

}  // namespace
