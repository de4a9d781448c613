// The switches an administrator scripts a wizard package with: /Q installs it
// with no window, /D= puts it where they say, /LOG= leaves a plain-text record
// of what was done (and why it failed) that names files, keys and programs but
// never the data written or the arguments given.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/windows/manifest_setup.h"
#include "tests/windows/test_support.h"

namespace {

const DWORD kRefused = static_cast<DWORD>(-1);

std::string HkcuValue(const std::string& key, const char* name) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "(no key)";
    char data[512];
    DWORD size = sizeof data - 1;
    const LONG result =
        RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return "(none)";
    data[size] = 0;
    return data;
}

// A wizard package (it would show its pages without /Q) with a registry
// value, an INI entry and a program run and waited for at the end. The
// program is the launch recorder, which ends with exit code 1 when it has no
// log of its own to write to.
struct WizardProduct {
    std::string sources;
    std::string setup;
    std::string key;
};

WizardProduct MakeWizardProduct(const char* name) {
    WizardProduct p;
    p.sources = wintest::ManifestSources(name);
    p.key = "Software\\Kestrel admin test " + std::to_string(GetCurrentProcessId()) + " " + name;
    CopyFileA(wintest::BesideTest("kestrel-launch-recorder.exe").c_str(),
              (p.sources + "tool.exe").c_str(), FALSE);
    p.setup = wintest::BuildManifestSetup(p.sources, R"(
[product]
name = "Admin test"
[[variant]]
folder = ')" + wintest::TestFolder() + R"(default place'
flags = ["folder-editable"]
[[variant.file]]
source = "app.txt"
[[variant.file]]
source = "tool.exe"
run = { stage = "after-install", arguments = "--serial S3CRET-ARG", wait = true }
[[variant.file]]
source = "app.txt"
destination = "sub\\more.txt"
[[variant.ini]]
file = "#InstallDir#\\settings.ini"
section = "Licence"
key = "Owner"
value = "S3CRET-INI"
[[variant.registry]]
root = "HKCU"
key = ')" + p.key + R"('
name = "Serial"
value = "S3CRET-REG"
)");
    return p;
}

TEST(AdministratorSwitches, QuietInstallsAWizardPackageIntoTheFolderGivenAndLogsWhatItDid) {
    SetEnvironmentVariableA("KESTREL_LAUNCH_LOG", nullptr);  // the recorder then ends with 1
    const WizardProduct product = MakeWizardProduct("quiet");
    const std::string folder = wintest::TestFolder() + "chosen place\\Osprey Studio";
    const std::string log = wintest::TestFolder() + "setup log.txt";
    ASSERT_EQ(wintest::RunToEnd(product.setup, "/Q /LOG=\"" + log + "\" /D=" + folder), 0u)
        << "a wizard would never end by itself";

    EXPECT_TRUE(wintest::FileExists(folder + "\\app.txt"));
    EXPECT_FALSE(wintest::FileExists(wintest::TestFolder() + "default place"));
    EXPECT_EQ(HkcuValue(product.key, "Serial"), "S3CRET-REG");

    const std::string text = wintest::ReadTextFile(log);
    for (const std::string& line :
         {std::string("Setup started: "), std::string("/Q /LOG="), std::string("Windows "),
          "Installing into " + folder + "\r\n", "Installed " + folder + "\\app.txt\r\n",
          "Registry: set HKCU\\" + product.key + ", value \"Serial\"",
          "INI: set [Licence] Owner in " + folder + "\\settings.ini",
          folder + "\\tool.exe ended with exit code 1", std::string("Finished\r\n"),
          std::string("Exit code 0\r\n")})
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nlog:\n" << text;
    EXPECT_EQ(text.find("S3CRET"), std::string::npos) << "the log holds no data:\n" << text;
    RegDeleteKeyA(HKEY_CURRENT_USER, product.key.c_str());
}

// A failure is logged where it happens, with the system's own words, and
// again as the outcome with the message and the exit code.
TEST(AdministratorSwitches, AFailedQuietRunLogsTheFailureWithTheSystemsTextAndItsExitCode) {
    const WizardProduct product = MakeWizardProduct("failing");
    // A file where the package's folder "sub" should be: nothing can be
    // created inside it.
    const std::string folder = wintest::TestFolder() + "blocked";
    CreateDirectoryA(folder.c_str(), nullptr);
    fixture::WriteFile(folder + "\\sub", {1, 2, 3});
    const std::string log = wintest::TestFolder() + "failing.log";
    const DWORD code = wintest::RunToEnd(product.setup, "/LOG=" + log + " /Q /D=" + folder);
    EXPECT_EQ(code, 17u) << "cannot create";
    const std::string text = wintest::ReadTextFile(log);
    // The system's text follows the colon.
    const std::string failure = "Could not create a file beside " + folder + "\\sub\\more.txt: ";
    const size_t at = text.find(failure);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text[at + failure.size()], '\r') << text;
    EXPECT_NE(text.find("Failed with error " + std::to_string(code) + ": "), std::string::npos)
        << text;
    EXPECT_NE(text.find("Exit code " + std::to_string(code) + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(HkcuValue(product.key, "Serial"), "(no key)") << "nothing after the failure";
}

// What cannot be carried out as asked is refused before anything is done:
// a log that cannot be written, a folder or log name too long to keep.
TEST(AdministratorSwitches, ALogThatCannotBeWrittenOrAPathTooLongRefusesTheRun) {
    const WizardProduct product = MakeWizardProduct("refused");
    const std::string folder = wintest::TestFolder() + "refused place";
    const std::string tooLong = wintest::TestFolder() + std::string(270, 'x');
    const struct {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"log in a missing folder",
         "/Q /LOG=\"" + wintest::TestFolder() + "no such folder\\setup.log\" /D=" + folder},
        {"folder too long", "/Q /D=" + tooLong},
        {"log too long", "/Q /LOG=" + tooLong + " /D=" + folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wintest::RunToEnd(product.setup, c.arguments), kRefused);
        EXPECT_FALSE(wintest::FileExists(folder));
        EXPECT_FALSE(wintest::FileExists(tooLong));
        EXPECT_EQ(HkcuValue(product.key, "Serial"), "(no key)");
    }
}

}  // namespace
