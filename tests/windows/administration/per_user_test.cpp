// A product installed for the user who runs it: it asks for no administrator
// rights, goes into the user's own programs folder, registers in the user's
// uninstall list with its shortcuts in the user's Start menu, writes nothing
// under HKEY_LOCAL_MACHINE, and its uninstaller (which asks for no rights
// either) removes it from the same places.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "system/shell_folder.h"
#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/windows/manifest_setup.h"
#include "tests/windows/test_support.h"

namespace {

bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// The level the program's manifest asks for, as Windows reads it.
std::string RequestedLevel(const std::string& program) {
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "(cannot load)";
    std::string level = "(no manifest)";
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
        const std::string manifest(text, SizeofResource(module, found));
        const size_t at = manifest.find("level=\"");
        level = at == std::string::npos
                    ? "(no level)"
                    : manifest.substr(at + 7, manifest.find('"', at + 7) - at - 7);
    }
    FreeLibrary(module);
    return level;
}

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = "";
    return ShellFolderPath(csidl, path) ? path : "(none)";
}

TEST(PerUserInstall, InstallsRegistersAndUninstallsInTheUsersOwnPlacesOnly) {
    const std::string product = "Kestrel per-user " + std::to_string(GetCurrentProcessId());
    const std::string setup = wintest::BuildManifestSetup(wintest::ManifestSources("per-user"), R"(
[product]
name = ")" + product + R"("
[setup]
scope = "user"
[[variant]]
folder = "#Program Files#\\)" + product + R"("
[[variant.file]]
source = "app.txt"
menu-shortcut = { name = "App", folders = [")" + product + R"("] }
[[variant.registry]]
root = "HKCU"
key = "Software\\)" + product + R"("
name = "Folder"
value = "#InstallDir#"
)");
    EXPECT_EQ(RequestedLevel(setup), "asInvoker");

    ASSERT_EQ(wintest::RunToEnd(setup, "/Q"), 0u);
    const std::string folder = ShellFolder(CSIDL_LOCAL_APPDATA) + "\\Programs\\" + product;
    EXPECT_TRUE(wintest::FileExists(folder + "\\app.txt")) << folder;
    const std::string shortcut = ShellFolder(CSIDL_PROGRAMS) + "\\" + product + "\\App.lnk";
    EXPECT_TRUE(wintest::FileExists(shortcut)) << shortcut;
    const std::string entry = kUninstallKey + product;
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, entry));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\" + product));
    const std::string uninstaller = folder + "\\Uninstall.exe";
    EXPECT_EQ(RequestedLevel(uninstaller), "asInvoker");

    EXPECT_EQ(wintest::RunToEnd(uninstaller, "/Q"), static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, entry));
    EXPECT_FALSE(wintest::FileExists(folder + "\\app.txt"));
    EXPECT_FALSE(wintest::FileExists(shortcut));
}

// A machine-wide product asks for administrator rights in both programs.
TEST(PerUserInstall, AMachineWideProductAsksForAdministratorRights) {
    const std::string setup = wintest::BuildManifestSetup(wintest::ManifestSources("machine"), R"(
[product]
name = "Kestrel machine-wide"
[[variant]]
folder = "C:\\Kestrel machine-wide"
[[variant.file]]
source = "app.txt"
)");
    EXPECT_EQ(RequestedLevel(setup), "requireAdministrator");
    EXPECT_EQ(RequestedLevel(wintest::BesideTest("kestrel-uninstall.exe")), "requireAdministrator");
}

}  // namespace
