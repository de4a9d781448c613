// The uninstaller under an administrator's script: /Q removes without a
// window, /LOG= records each item removed (by the copy in the temp folder that
// does the work, adding to the same file) and the outcome; a log that cannot
// be written refuses the removal before anything goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/windows/manifest_setup.h"
#include "tests/windows/test_support.h"

namespace {

// A wizard package with the built-in uninstaller, installed with /Q.
std::string InstallProduct(const char* name, const std::string& folder) {
    const std::string product =
        std::string("Kestrel admin removal ") + name + " " + std::to_string(GetCurrentProcessId());
    const std::string setup = wintest::BuildManifestSetup(wintest::ManifestSources(name), R"(
[product]
name = ")" + product + R"("
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "app.txt"
destination = "data\\app.txt"
)");
    EXPECT_EQ(wintest::RunToEnd(setup, "/Q"), 0u);
    EXPECT_TRUE(wintest::FileExists(folder + "\\data\\app.txt"));
    return product;
}

TEST(UninstallerSwitches, QuietRemovalLogsEveryItemAndTheOutcome) {
    const std::string folder = wintest::TestFolder() + "removed product";
    InstallProduct("logged", folder);
    const std::string log = wintest::TestFolder() + "removal log.txt";
    ASSERT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/Q /LOG=\"" + log + "\""),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_FALSE(wintest::FileExists(folder + "\\data\\app.txt"));

    const std::string text = wintest::ReadTextFile(log);
    for (const std::string& line :
         {std::string("Uninstaller started: "), std::string("Windows "),
          std::string("Uninstaller's copy in the temp folder started: "),
          "Removed " + folder + "\\data\\app.txt\r\n",
          std::string("Removed the product's registration"), std::string("Exit code 0\r\n")})
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nlog:\n" << text;
    // The copy's part comes before the original's last line.
    EXPECT_LT(text.find("Removed the product's registration"), text.rfind("Exit code 0"));
}

TEST(UninstallerSwitches, ALogThatCannotBeWrittenRemovesNothing) {
    const std::string folder = wintest::TestFolder() + "kept product";
    const std::string product = InstallProduct("unlogged", folder);
    const std::string log = wintest::TestFolder() + "no such folder\\removal.log";
    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/Q /LOG=\"" + log + "\""),
              static_cast<DWORD>(kUninstallBadSwitch));
    EXPECT_TRUE(wintest::FileExists(folder + "\\data\\app.txt"));
    EXPECT_TRUE(wintest::FileExists(folder + "\\Uninstall.exe"));
    // Left as it was found, then removed for the tests that follow.
    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/Q"),
              static_cast<DWORD>(kUninstallDone));
}

}  // namespace
