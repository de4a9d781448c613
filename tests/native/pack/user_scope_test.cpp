// [setup] scope: a package for the user who runs it carries the per-user
// flag, and kestrel-pack refuses, where it is written, anything in it that
// would write outside that user's own places; a package for the machine is
// what it always was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"

namespace {

using kpack::Bytes;

// Parses the text as a manifest named "kestrel.toml" under the folder "/base" and returns the
// PackError message, which starts with "kestrel.toml:line:column: ". Only PackError is caught, so
// any other exception propagates and fails the test.
std::string ErrorOf(const std::string& text) {
    try {
        kpack::ParseManifest(text, "/base", "kestrel.toml");
    } catch (const kpack::PackError& error) { return error.what(); }
    // The parse succeeded. The tests compare against this exact text to check that a manifest was
    // accepted.
    return "(no error)";
}

// Lines 1 to 4, then the case's [setup] lines, then [[variant]] and its lines.
std::string Manifest(const std::string& scope, const std::string& setup,
                     const std::string& variant) {
    return "[product]\nname = \"P\"\n[setup]\nscope = \"" + scope + "\"\n" + setup +
           "[[variant]]\n" + variant;
}

const std::string kRegistry = "[[variant.registry]]\nkey = \"Software\\\\P\"\nvalue = \"v\"\n";
const std::string kFile = "[[variant.file]]\nsource = \"a.dll\"\n";
const std::string kIni = "section = \"S\"\nkey = \"K\"\n";

TEST(UserScope, ScopeIsMachineOrUserAndNothingElse) {
    struct Case {
        const char* lines;  // line 3 on
        bool perUser;
        // The first character decides the case: an empty string means the manifest must be read
        // and its flag checked, and anything else is the whole expected message.
        const char* error;  // "" when the manifest is read
    } cases[] = {
        {"", false, ""},
        {"[setup]\nscope = \"machine\"\n", false, ""},
        {"[setup]\nscope = \"user\"\n", true, ""},
        {"[setup]\nscope = \"everyone\"\n", false,
         "kestrel.toml:4:9: 'setup.scope' has the unknown value \"everyone\"; allowed: "
         "\"machine\" or \"user\""},
        {"[setup]\nscope = \"users\"\n", false,
         "kestrel.toml:4:9: 'setup.scope' has the unknown value \"users\" (did you mean "
         "\"user\"?); allowed: \"machine\" or \"user\""},
        {"[setup]\nscope = true\n", false,
         "kestrel.toml:4:9: 'setup.scope' must be a string, not true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text =
            std::string("[product]\nname = \"P\"\n") + c.lines + "[[variant]]\n";
        if (c.error[0]) {
            EXPECT_EQ(ErrorOf(text), c.error);
            continue;
        }
        const kpack::Manifest m = kpack::ParseManifest(text, "/base", "kestrel.toml");
        // Only the kPerUserInstall bit of configFlags is compared. Other bits are not checked
        // here.
        EXPECT_EQ((m.config.configFlags & kPerUserInstall) != 0, c.perUser);
    }
}

// Each way to write outside the user's own places, refused at the key that
// asks for it with the reason; the same manifest for the machine is read.
TEST(UserScope, WritesOutsideTheUsersPlacesAreRefusedWhereWritten) {
    struct Case {
        const char* name;
        std::string setup;    // from line 5
        std::string variant;  // after [[variant]]: line 6 without setup lines
        const char* where;
        const char* says;
    } cases[] = {
        {"registry HKLM", "", kRegistry + "root = \"HKLM\"\n", "9:8",
         "'variant.registry.root' \"HKLM\" writes the machine's part of the registry, which "
         "needs administrator rights; a package with scope = \"user\" writes under \"HKCU\""},
        {"registry HKCR", "", kRegistry + "root = \"HKCR\"\n", "9:8",
         "\"HKCR\" writes the machine's classes (HKLM\\Software\\Classes), which needs"},
        {"registry HKU", "", kRegistry + "root = \"HKU\"\n", "9:8",
         "\"HKU\" writes the settings of every user of the machine, which needs"},
        {"installed key in HKLM", "installed-key = \"HKEY_LOCAL_MACHINE\\\\Software\\\\P\"\n", "",
         "5:17",
         "'setup.installed-key' \"HKLM\\Software\\P\" names a key outside the user's own "
         "part of the registry"},
        {"folder remembered in HKLM", "",
         "folder-registry = { root = \"HKLM\", key = \"Software\\\\P\", remember = true }\n",
         "6:28",
         "'variant.folder-registry.root' \"HKLM\" writes the machine's part of the registry "
         "(where an installation for the whole machine keeps its folder), which needs"},
        {"folder looked up in the default root", "",
         "folder-registry = { key = \"Software\\\\P\" }\n", "6:19",
         "'variant.folder-registry' has no 'root', and its default \"HKLM\" writes"},
        {"folder in an INI file", "",
         "folder-ini = { file = \"#AppData#\\\\p.ini\", section = \"S\", key = \"K\" }\n", "6:23",
         "'variant.folder-ini.file' \"#AppData#\\p.ini\" is used as it stands, without path "
         "variables"},
        {"the Windows folder", "", kFile + "folder = \"windows\"\n", "8:10",
         "'variant.file.folder' puts the file in the Windows folder, where only an "
         "administrator may write; a package with scope = \"user\" installs into the user's own "
         "folders"},
        {"the system folder", "", kFile + "folder = \"system-shared\"\n", "8:10",
         "puts the file in the system folder, where"},
        {"the fonts folder", "", kFile + "folder = \"fonts\"\n", "8:10",
         "puts the file in the fonts folder and the machine's list of fonts, where"},
        {"every user's desktop", "", kFile + "folder = \"common-desktop\"\n", "8:10",
         "puts the file in the desktop of every user, where"},
        {"a font", "", kFile + "font = true\n", "8:8",
         "'variant.file.font' puts the file in the fonts folder"},
        {"a library registered", "", kFile + "register = \"library\"\n", "8:12",
         "'variant.file.register' lets the library register itself (DllRegisterServer) in the "
         "machine's classes, which needs administrator rights; a package with scope = \"user\" "
         "cannot register components"},
        {"a registry file", "", kFile + "register = \"registry-file\"\n", "8:12",
         "'variant.file.register' imports the file into the registry (regedit)"},
        {"a type library by its flags", "",
         kFile + "flags = [\"read-only\", \"type-library\", \"self-register\"]\n", "8:23",
         "'variant.file.flags' registers a type library in the machine's classes"},
        {"a shared count", "", kFile + "folder = \"appdata\"\nshared = true\n", "9:10",
         "'variant.file.shared' counts the file's users in the machine's list of shared files, "
         "which needs"},
        {"a shared count by its flag", "",
         kFile + "folder = \"install-flat\"\nflags = [\"shared-count\"]\n", "9:10",
         "'variant.file.flags' counts the file's users"},
        {"every user's Start menu", "",
         kFile + "menu-shortcut = { name = \"P\", all-users = true }\n", "8:43",
         "'variant.file.menu-shortcut.all-users' puts the shortcut in the Start menu of every "
         "user, where only an administrator may write; a package with scope = \"user\" makes the "
         "shortcuts of the user who runs it"},
        {"every user's desktop shortcut", "",
         kFile + "desktop-shortcut = { name = \"P\", all-users = true }\n", "8:46",
         "'variant.file.desktop-shortcut.all-users' puts the shortcut on the desktop of every "
         "user"},
        {"every user's Start menu by its flag", "", kFile + "flags = [\"menu-all-users\"]\n",
         "8:10", "'variant.file.flags' puts the shortcut in the Start menu of every user"},
        {"a custom folder in the system folder", "",
         kFile + "folder = \"custom\"\ncustom-folder = \"#System#\\\\P\"\n", "9:17",
         "'variant.file.custom-folder' \"#System#\\P\" names \"#System#\", the system folder, "
         "where only an administrator may write; a package with scope = \"user\" writes below "
         "the user's own folders"},
        {"common files in any letter case", "",
         kFile + "folder = \"custom\"\ncustom-folder = \"#commonfiles#\\\\P\"\n", "9:17",
         "names \"#CommonFiles#\", the machine's common files folder"},
        {"every user's application data", "",
         kFile + "folder = \"custom\"\ncustom-folder = \"#AllUsersAppData#\\\\P\"\n", "9:17",
         "names \"#AllUsersAppData#\", the application data of every user"},
        {"every user's profile", "",
         kFile + "folder = \"custom\"\ncustom-folder = \"#AllUsersDir#\\\\Desktop\"\n", "9:17",
         "names \"#AllUsersDir#\", the profile folder of every user"},
        {"the variant's folder", "", "folder = \"#Windows#\\\\P\"\n", "6:10",
         "'variant.folder' \"#Windows#\\P\" names \"#Windows#\", the Windows folder"},
        {"a destination naming the Windows folder", "",
         "[[variant.file]]\nsource = \"a.dll\"\ndestination = \"#Windows#\\\\a.dll\"\n", "8:15",
         "'variant.file.destination' \"#Windows#\\a.dll\" names \"#Windows#\""},
        {"an INI file by its bare name", "", "[[variant.ini]]\nfile = \"p.ini\"\n" + kIni, "7:8",
         "'variant.ini.file' \"p.ini\" is neither the destination of a file of this variant nor "
         "a path that starts at one of the user's folders; Windows keeps an INI file named "
         "without its folder in the Windows folder, where only an administrator may write"},
        {"an INI file by a full path", "", "[[variant.ini]]\nfile = \"C:\\\\p.ini\"\n" + kIni,
         "7:8", "'variant.ini.file' \"C:\\p.ini\" is neither the destination"},
        {"an INI file after the date", "", "[[variant.ini]]\nfile = \"#Date#.ini\"\n" + kIni, "7:8",
         "'variant.ini.file' \"#Date#.ini\" is neither the destination"},
        {"an INI file named as a package file with the wrong slash", "",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"data\\\\p.ini\"\n"
         "[[variant.ini]]\nfile = \"data/p.ini\"\n" +
             kIni,
         "10:8", "'variant.ini.file' \"data/p.ini\" is neither the destination"},
        {"an INI file in the Windows folder", "",
         "[[variant.ini]]\nfile = \"#Windows#\\\\p.ini\"\n" + kIni, "7:8",
         "'variant.ini.file' \"#Windows#\\p.ini\" names \"#Windows#\", the Windows folder"},
        {"an edited file in the system folder", "",
         "[[variant.file-edit]]\nfile = \"#System#\\\\drivers\\\\etc\\\\hosts\"\ntext = \"t\"\n"
         "append = true\n",
         "7:8", "'variant.file-edit.file' \"#System#\\drivers\\etc\\hosts\" names \"#System#\""},
        // The user's programs folder is deeper than the machine's.
        {"a destination too long for the user's programs folder", "",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"" + std::string(170, 'd') + "\"\n",
         "8:15", "can be 260 characters long in its folder; the installer's paths hold 259"},
    };
    // Each case is parsed twice, with only the scope changed. This proves that the refusal comes
    // from scope = "user" and not from a mistake elsewhere in the manifest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf(Manifest("user", c.setup, c.variant));
        // rfind with position 0 can only match at the start, so this is a starts-with check of
        // "kestrel.toml:where: ". A message that merely contains the location somewhere later
        // would fail.
        EXPECT_EQ(error.rfind(std::string("kestrel.toml:") + c.where + ": ", 0), 0u) << error;
        // `says` may be any part of the message, so a case can check the opening words or a phrase
        // from the middle.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The same lines under scope = "machine" must parse cleanly, with nothing at all refused.
        EXPECT_EQ(ErrorOf(Manifest("machine", c.setup, c.variant)), "(no error)");
    }
}

// These are the places that scope = "user" allows. Among them: HKCU, the user's folders and
// shortcuts, INI files named by a file's destination regardless of letter case, and path variables
// of the user's own folders. It also includes a destination of exactly 169 characters, one less
// than the refused case. Only the user scope is parsed here.
TEST(UserScope, TheUsersOwnPlacesAreAccepted) {
    struct Case {
        const char* name;
        std::string setup;
        std::string variant;
    } cases[] = {
        {"registry HKCU", "", kRegistry + "root = \"HKCU\"\nremove-on-uninstall = true\n"},
        {"installed key in HKCU", "installed-key = \"HKCU\\\\Software\\\\P\"\n", ""},
        {"folder remembered in HKCU", "",
         "folder = \"#parent#\"\nfolder-registry = { root = \"HKCU\", key = \"Software\\\\P\", "
         "remember = true }\n"},
        {"the user's folders", "",
         "folder = \"#LocalAppData#\\\\P\"\n" + kFile + "folder = \"appdata\"\n" + kFile +
             "folder = \"documents\"\n" + kFile + "folder = \"desktop\"\n" + kFile +
             "folder = \"temp\"\n" + kFile + "folder = \"install-flat\"\n" + kFile +
             "folder = \"custom\"\ncustom-folder = \"#Program Files#\\\\Common\"\n"},
        {"the user's shortcuts and a program run after the restart", "",
         kFile + "menu-shortcut = { name = \"P\", folders = [\"start-menu\", \"startup\"] }\n"
                 "desktop-shortcut = { name = \"P\" }\n"
                 "run = { stage = \"after-install\", after-restart = true }\n"},
        {"INI files of the package and of the user's folders", "",
         "[[variant.file]]\nsource = \"s.ini\"\ndestination = \"data\\\\settings.ini\"\n"
         "[[variant.ini]]\nfile = \"Data\\\\Settings.INI\"\n" +
             kIni + "[[variant.ini]]\nfile = \"#appdata#\\\\p.ini\"\n" + kIni +
             "[[variant.ini]]\nfile = \"#InstallDir#\\\\p.ini\"\n" + kIni},
        {"an edited file of the installation", "",
         "[[variant.file-edit]]\nfile = \"#InstallDir#\\\\x.txt\"\ntext = \"t\"\nappend = true\n"},
        {"the longest destination in the user's programs folder", "",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"" + std::string(169, 'd') + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(Manifest("user", c.setup, c.variant)), "(no error)");
    }
}

// Builds real packages in a fresh TestFolder, from a manifest whose one file is a.txt in that
// folder.
class UserScopePackage : public ::testing::Test {
  protected:
    std::string Build(const std::string& setup, const std::string& name) {
        // Written before the manifest is parsed and the package is built, so the source named in
        // the manifest is there.
        folder_.Write("a.txt", "payload");
        // Only the [setup] lines change between calls. The rest of the manifest is fixed.
        const kpack::Manifest m =
            kpack::ParseManifest("[product]\nname = \"P\"\n" + setup +
                                     "[[variant]]\n[[variant.file]]\nsource = \"a.txt\"\n",
                                 folder_.path(), "kestrel.toml");
        const std::string path = folder_.Path(name);
        // The built package is written to `name` in the test folder, and the caller receives its
        // full path.
        kpack::WritePackageFile(path, kpack::BuildPackage(m));
        return path;
    }

    // Fails the test when InspectPackage returns anything other than 0. Its output is attached to
    // the failure, and the text is returned in both cases so the caller can search it.
    static std::string Inspected(const std::string& path) {
        std::ostringstream out;
        EXPECT_EQ(kpack::InspectPackage(path, out), 0) << out.str();
        return out.str();
    }

    TestFolder folder_;
};

// Checks the same package twice: the raw flag word in its config chunk, and the text that inspect
// shows for it.
TEST_F(UserScopePackage, ThePackageCarriesTheFlagAndInspectShowsTheScope) {
    const std::string user = Build("[setup]\nscope = \"user\"\n", "user.pkg");
    const ReadPackage package = ReadPackageFile(user);
    const ReadChunk* config = package.Find(kChunkConfig);
    // Find gives null when the config chunk is missing. The ASSERT stops the test before the body
    // is read.
    ASSERT_NE(config, nullptr);
    // This is exact equality, so no other config flag may be set beside kPerUserInstall.
    EXPECT_EQ(ReadU32(&config->body[config_layout::configFlags]), uint32_t{kPerUserInstall});
    const std::string shown = Inspected(user);
    // Searched as one string, so the per-user bit must not be listed among the flags ("(none)"),
    // and the scope line must follow the flags line directly.
    EXPECT_NE(shown.find("    flags: (none)\n    scope: user\n"), std::string::npos) << shown;
    // Without [setup] at all, inspect reports the machine scope.
    EXPECT_NE(Inspected(Build("", "machine.pkg")).find("    scope: machine\n"), std::string::npos);
}

// Every file a folder source stands for is judged like a file named alone,
// at the key of the table that gave it.
TEST_F(UserScopePackage, FilesOfAFolderSourceAreJudgedLikeSingleFiles) {
    // "fonts" is now a folder holding two files, so the single source line stands for several
    // files.
    folder_.Write("fonts/a.ttf", "a");
    folder_.Write("fonts/b.ttf", "b");
    try {
        kpack::ParseManifest(
            Manifest("user", "", "[[variant.file]]\nsource = \"fonts\"\nfont = true\n"),
            folder_.path(), "kestrel.toml");
        // Reached only when parsing did not throw. A folder source that escaped the per-user check
        // would end up here.
        FAIL() << "accepted";
    } catch (const kpack::PackError& error) {
        // This is a starts-with check: the error points at the `font` key of the [[variant.file]]
        // table that named the folder, not at either file inside it.
        EXPECT_EQ(std::string(error.what())
                      .rfind("kestrel.toml:8:8: 'variant.file.font' puts the "
                             "file in the fonts folder",
                             0),
                  0u)
            << error.what();
    }
}

// The key's default changes nothing: the same manifest builds the same
// setup program, byte for byte, with scope = "machine" and without it.
TEST_F(UserScopePackage, AMachinePackageIsTheOneBuiltWithoutTheKey) {
    // A stub in the form of the runtime and a minimal uninstaller are written into bin/. The
    // command below names only the stub.
    const std::string stub = folder_.WriteBytes("bin/kestrel-setup.exe", RuntimeLikeStub());
    folder_.WriteBytes("bin/kestrel-uninstall.exe", MinimalPe(PeFixture{}));
    folder_.Write("a.txt", "payload");
    // The first pass, with no [setup], writes plain.toml and plain.exe. The second, with scope =
    // "machine", writes machine.toml and machine.exe.
    for (const char* setup : {"", "[setup]\nscope = \"machine\"\n"}) {
        const std::string name = setup[0] ? "machine" : "plain";
        const std::string manifest = folder_.Write(
            name + ".toml", std::string("[product]\nname = \"P\"\n") + setup +
                                "[[variant]]\n[[variant.file]]\nsource = \"a.txt\"\n");
        // The paths are quoted with single quotes for the shell. KPACK_TOOL is the path of the
        // packing tool, and its standard output is discarded.
        const std::string command = std::string("'") + KPACK_TOOL + "' build '" + manifest +
                                    "' --stub '" + stub + "' -o '" + folder_.Path(name + ".exe") +
                                    "' >/dev/null";
        const int status = std::system(command.c_str());
        // WIFEXITED rules out a death by signal before WEXITSTATUS is read. Any nonzero exit fails
        // the whole test.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
    }
    const Bytes plain = ReadBytes(folder_.Path("plain.exe"));
    ASSERT_FALSE(plain.empty());
    // The whole setup programs are compared byte for byte, so any difference that the scope key
    // made would show.
    EXPECT_EQ(ReadBytes(folder_.Path("machine.exe")), plain);
}

}  // namespace
