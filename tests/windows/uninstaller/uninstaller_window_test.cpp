// The uninstaller run by a person: a product installed by the real installer,
// its uninstaller started without switches and driven through its windows as
// a user would, from the question to the final message.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/support/ui_driver.h"
#include "tests/windows/test_support.h"
#include "tools/pack/pack.h"
#include "uninstaller/progress_window.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsRegistered(const std::string& product) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kUninstallKey + product).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The uninstaller program built next to the test program.
Bytes UninstallerProgram() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    path = path.substr(0, path.find_last_of('\\') + 1) + KESTREL_UNINSTALL_EXE;
    Bytes bytes;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(f, nullptr));
    DWORD read = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(f);
    return bytes;
}

// A product installed by the real installer under a name of its own: two
// files, one in a sub-folder, and a shared file beside the product's folder.
// Windows keeps a count of a shared file's users; the count's last user asks
// before removing it, which holds the removal still with the progress window
// on screen.
struct InstalledProduct {
    std::string name, folder, shared;
    std::vector<std::string> files;
    bool installed = false;

    explicit InstalledProduct(const std::string& tag) {
        const std::string sources = wintest::TestFolder() + tag + "-sources\\";
        CreateDirectoryA(sources.c_str(), nullptr);
        fixture::WriteFile(sources + "uninst.exe", UninstallerProgram());
        for (const char* file : {"shared.dat", "app.txt", "notes.txt"})
            fixture::WriteFile(sources + file, Bytes(100, 'x'));
        name = "Kestrel Window Test " + tag + " " + std::to_string(GetCurrentProcessId());
        folder = wintest::TestFolder() + tag + " product";
        // A shared count is kept only for a file outside the product's folder.
        const std::string common = wintest::TestFolder() + tag + " common";
        shared = common + "\\shared.dat";
        files = {shared, folder + "\\app.txt", folder + "\\Docs\\notes.txt"};
        HKEY key;  // Windows has the list of shared files from its installation
        RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, nullptr, 0,
                        KEY_READ, nullptr, &key, nullptr);
        RegCloseKey(key);
        const std::string manifest = R"(
[product]
name = ")" + name + R"("
[setup]
unattended = true
uninstaller = "uninst.exe"
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "shared.dat"
folder = "custom"
custom-folder = ')" + common + R"('
shared = true
[[variant.file]]
source = "app.txt"
[[variant.file]]
source = "notes.txt"
destination = 'Docs\notes.txt'
)";
        const kpack::Bytes package = kpack::BuildPackage(kpack::ParseManifest(manifest, sources));
        const std::string setup = sources + "setup.exe";
        fixture::WriteFile(setup, kpack::SetupExeBytes(wintest::StubBytes(), package));
        installed = wintest::RunToEnd(setup) == 0;
    }
    ~InstalledProduct() {
        if (IsRegistered(name)) wintest::RunToEnd(Uninstaller(), "/S");
    }
    std::string Uninstaller() const { return folder + "\\Uninstall.exe"; }
};

// The copy's message box whose message contains `text`.
std::function<bool(HWND)> MessageBoxSaying(const std::string& text) {
    return [text](HWND w) {
        return ui::ClassOf(w) == "#32770" && GetDlgItem(w, 0xFFFF) &&
               ui::MessageBoxText(w).find(text) != std::string::npos;
    };
}

int BarPosition(HWND progress) {
    return static_cast<int>(SendMessageA(GetDlgItem(progress, kProgressBarId), PBM_GETPOS, 0, 0));
}
int BarEnd(HWND progress) {
    return static_cast<int>(
        SendMessageA(GetDlgItem(progress, kProgressBarId), PBM_GETRANGE, FALSE, 0));
}

// Yes: the progress window names the product, stands part-way with the file
// in hand named while the shared file's question waits, and stays, full,
// behind the final message; then everything is gone and the code is 0.
TEST(UninstallerWindows, AgreedToItShowsItsProgressAndRemovesTheProduct) {
    InstalledProduct product("yes");
    ASSERT_TRUE(product.installed);
    ASSERT_TRUE(IsRegistered(product.name));
    for (const std::string& file : product.files) ASSERT_TRUE(Exists(file)) << file;

    ui::Setup original, copy;
    ASSERT_TRUE(ui::Launch(original, product.Uninstaller()));
    ASSERT_TRUE(ui::FollowToCopy(original, copy, "the question",
                                 MessageBoxSaying("Remove " + product.name)));
    EXPECT_EQ(ui::FindWindowOfClass(copy, kProgressWindowClass), nullptr)
        << "shown before the answer";
    ui::Answer(ui::FindMessageBox(copy), IDYES);

    HWND progress = ui::WaitForWindowOfClass(copy, kProgressWindowClass);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(ui::Text(progress), "Uninstall");
    EXPECT_EQ(ui::Text(GetDlgItem(progress, kProgressHeadingId)),
              "Removing " + product.name + "...");
    HWND sharedQuestion = nullptr;
    ASSERT_TRUE(ui::WaitFor(copy, "the shared file's question", [&] {
        sharedQuestion = ui::FindMessageBox(copy);
        return sharedQuestion && MessageBoxSaying(product.shared)(sharedQuestion);
    }));
    EXPECT_EQ(ui::Text(GetDlgItem(progress, kProgressItemId)), product.shared);
    EXPECT_GT(BarPosition(progress), 0);
    EXPECT_LT(BarPosition(progress), BarEnd(progress));
    EXPECT_EQ(GetWindow(sharedQuestion, GW_OWNER), progress);
    ui::Answer(sharedQuestion, IDYES);

    HWND done = nullptr;
    ASSERT_TRUE(ui::WaitFor(copy, "the final message", [&] {
        done = ui::FindMessageBox(copy);
        return done && MessageBoxSaying("was removed")(done);
    }));
    EXPECT_TRUE(IsWindowVisible(progress));
    EXPECT_EQ(BarPosition(progress), BarEnd(progress));
    ui::Answer(done, IDOK);
    EXPECT_EQ(copy.ExitCode(), static_cast<DWORD>(kUninstallDone));
    EXPECT_EQ(original.ExitCode(), static_cast<DWORD>(kUninstallDone));
    for (const std::string& file : product.files) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_FALSE(IsRegistered(product.name));
}

// No: the copy ends with the cancelled code, which reaches the caller, and
// no window showed removal.
TEST(UninstallerWindows, RefusedItRemovesNothing) {
    InstalledProduct product("no");
    ASSERT_TRUE(product.installed);
    ui::Setup original, copy;
    ASSERT_TRUE(ui::Launch(original, product.Uninstaller()));
    ASSERT_TRUE(ui::FollowToCopy(original, copy, "the question",
                                 MessageBoxSaying("Remove " + product.name)));
    ui::Answer(ui::FindMessageBox(copy), IDNO);
    EXPECT_EQ(copy.ExitCode(), static_cast<DWORD>(kUninstallCancelled));
    EXPECT_EQ(original.ExitCode(), static_cast<DWORD>(kUninstallCancelled));
    for (const std::string& file : product.files) EXPECT_TRUE(Exists(file)) << file;
    EXPECT_TRUE(Exists(product.Uninstaller()));
    EXPECT_TRUE(IsRegistered(product.name));
}

}  // namespace
