/*
 * Checks that manifest values the installer would mishandle are refused with exact
 * file:line:column messages, and that values it handles pass. It also covers how building and
 * inspecting deal with code pages, a source that is not a regular file, and the default
 * uninstaller. Most cases go through `ErrorOf`, which parses text under the name "kestrel.toml"
 * and returns the `PackError` message or "(no error)". Others build a package in a `TestFolder`
 * and read it back with `InspectPackage`. The last test runs the packing tool as a child process
 * through `std::system` and reads its stderr from a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/code_page.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"

namespace {

// Only parses, never builds, so no file on disk is read. Any check reached here must come from the
// manifest text alone.
std::string ErrorOf(const std::string& text) {
    try {
        kpack::ParseManifest(text, "/base", "kestrel.toml");
    } catch (const kpack::PackError& error) { return error.what(); }
    return "(no error)";
}

// The product table and one variant; the cases below add from line 4 on.
const std::string kHead = "[product]\nname = \"P\"\n[[variant]]\n";

// Each value the installer would take without a word and turn into a wrong
// installation is refused with its place, in one line.
TEST(ManifestChecks, ValuesThatWouldInstallWronglyAreRefusedWhereWritten) {
    struct Case {
        const char* name;
        std::string lines;  // after kHead
        std::string error;  // the whole message
    } cases[] = {
        {"misspelt variable", "folder = \"#ProgramFiles#\\\\Mistake Test\"\n",
         "kestrel.toml:4:10: 'variant.folder' names the path variable \"#ProgramFiles#\", which "
         "the installer does not know and would leave out (did you mean \"#Program Files#\"?); "
         "MANIFEST.md lists the path variables"},
        {"unknown variable in an INI value",
         "[[variant.ini]]\nfile = \"#Windows#\\\\a.ini\"\nsection = \"S\"\nkey = \"K\"\n"
         "value = \"#Installdir#\\\\x #Nothing#\"\n",
         "kestrel.toml:8:9: 'variant.ini.value' names the path variable \"#Nothing#\", which the "
         "installer does not know and would leave out; MANIFEST.md lists the path variables"},
        {"relative folder", "folder = \"Product\"\n",
         "kestrel.toml:4:10: 'variant.folder' \"Product\" must start at a path variable (such as "
         "\"#Program Files#\"), a drive (\"C:\\\\\") or a share (\"\\\\\\\\server\\\\share\"); "
         "the installer would take it from whatever folder is current"},
        {"parent without a place to find it", "folder = \"#Parent#\"\n",
         "kestrel.toml:4:10: 'variant.folder' = \"#parent#\" takes the parent of the folder found "
         "by 'variant.folder-registry' or 'variant.folder-ini', and this variant gives neither"},
        {"same file by case and slash",
         "[[variant.file]]\nsource = \"a.exe\"\ndestination = \"bin\\\\notepad.exe\"\n"
         "[[variant.file]]\nsource = \"b.exe\"\ndestination = \"BIN/Notepad.exe\"\n",
         "kestrel.toml:9:15: the destination \"BIN\\Notepad.exe\" names the same file as "
         "\"bin\\notepad.exe\" at line 6 (letter case and '/' against '\\' do not tell files "
         "apart)"},
        {"same file in a flat folder",
         "[[variant.file]]\nsource = \"x.dll\"\n[[variant.file]]\nsource = \"b/X.DLL\"\n"
         "folder = \"install-flat\"\n",
         "kestrel.toml:7:10: the destination \"b\\X.DLL\" names the same file as \"x.dll\" at "
         "line 5 (letter case and '/' against '\\' do not tell files apart)"},
        {"the uninstaller's name", "[[variant.file]]\nsource = \"uninstall.EXE\"\n",
         "kestrel.toml:5:10: the destination \"uninstall.EXE\" names the same file as the "
         "uninstaller (\"Uninstall.exe\", see 'setup.uninstaller-name')"},
        {"a number that is a word",
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = \"Software\\\\P\"\nname = \"N\"\n"
         "type = \"number\"\nvalue = \"twelve\"\n",
         "kestrel.toml:9:9: 'variant.registry.value' \"twelve\" is not a number: type = "
         "\"number\" takes an integer from -2147483648 to 4294967295, or \"#Date#\""},
        {"a number beyond a DWORD",
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = \"Software\\\\P\"\nname = \"N\"\n"
         "type = \"number\"\nvalue = \"4294967296\"\n",
         "kestrel.toml:9:9: 'variant.registry.value' \"4294967296\" is not a number: type = "
         "\"number\" takes an integer from -2147483648 to 4294967295, or \"#Date#\""},
        {"a character outside the code page", "name = \"Русский\"\n",
         "kestrel.toml:4:8: 'variant.name' holds U+0420 'Р', which code page 1252 cannot hold "
         "(use only characters of the package's code page, or set [setup] code-page)"},
        {"a destination too long",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"" + std::string(758, 'd') + "\"\n",
         "kestrel.toml:6:15: the destination \"" + std::string(758, 'd') +
             "\" can be 783 characters long in its folder; the installer's paths hold 259 "
             "(MANIFEST.md says how folders are measured)"},
        {"a destination too long in the longest application data folder",
         "[[variant.file]]\nsource = \"a\"\nfolder = \"appdata\"\ndestination = \"" +
             std::string(196, 'd') + "\"\n",
         "kestrel.toml:7:15: the destination \"" + std::string(196, 'd') +
             "\" can be 260 characters long in its folder; the installer's paths hold 259 "
             "(MANIFEST.md says how folders are measured)"},
        {"a control character in a destination",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"a\\u0001b.txt\"\n",
         "kestrel.toml:6:15: 'variant.file.destination' holds the control character U+0001 at "
         "character 2; a name cannot hold one"},
        {"a line break in an INI key",
         "[[variant.ini]]\nfile = \"#Windows#\\\\a.ini\"\nsection = \"S\"\nkey = \"K\\nX\"\n",
         "kestrel.toml:7:7: 'variant.ini.key' holds the control character U+000A at character "
         "2; a name cannot hold one"},
        {"an INI file that climbs out",
         "[[variant.ini]]\nfile = \"..\\\\..\\\\evil.ini\"\nsection = \"S\"\nkey = \"K\"\n",
         "kestrel.toml:5:8: 'variant.ini.file' \"..\\..\\evil.ini\" leaves its folder with '..'; "
         "name the file from a path variable instead, such as \"#Windows#\\\\app.ini\""},
        {"an edited file that climbs out",
         "[[variant.file-edit]]\nfile = \"#InstallDir#/../x.txt\"\ntext = \"t\"\nappend = true\n",
         "kestrel.toml:5:8: 'variant.file-edit.file' \"#InstallDir#/../x.txt\" leaves its folder "
         "with '..'; name the file from a path variable instead, such as "
         "\"#Windows#\\\\app.ini\""},
        {"a registry key with an empty part",
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = \"\\\\Software\\\\P\"\nvalue = \"v\"\n",
         "kestrel.toml:6:7: 'variant.registry.key' \"\\Software\\P\" has an empty part; its "
         "parts are separated by one backslash, with none at either end"},
        {"a number without a value",
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = \"Software\\\\P\"\nname = \"N\"\n"
         "type = \"number\"\n",
         "kestrel.toml:4:1: 'variant.registry.value' must be given: type = \"number\" would "
         "write 0 without one"},
        {"a remembered folder's key with an empty part",
         "folder-registry = { root = \"HKLM\", key = \"Software\\\\\\\\P\" }\n",
         "kestrel.toml:4:42: 'variant.folder-registry.key' \"Software\\\\P\" has an empty part; "
         "its parts are separated by one backslash, with none at either end"},
        {"an INI section that ends early",
         "[[variant.ini]]\nfile = \"#Windows#\\\\a.ini\"\nsection = \"S]x\"\nkey = \"K\"\n",
         "kestrel.toml:6:11: 'variant.ini.section' cannot hold ']', which would end the "
         "section's name in the file"},
        {"an INI key with an equals sign",
         "[[variant.ini]]\nfile = \"#Windows#\\\\a.ini\"\nsection = \"S\"\nkey = \"a=b\"\n",
         "kestrel.toml:7:7: 'variant.ini.key' cannot hold '=', which would end the key's name in "
         "the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(kHead + c.lines), c.error);
    }
}

// What the checks must let through: the installer handles each of these.
TEST(ManifestChecks, ValuesTheInstallerHandlesAreAccepted) {
    // A named HKCU value shared by three cases. Each appends its own type and value to it.
    const std::string registry =
        "[[variant.registry]]\nroot = \"HKCU\"\nkey = \"Software\\\\P\"\nname = \"N\"\n";
    // The longest accepted destination, 234 characters, lands at 234 + 25 = 259 in the default
    // folder. That is exactly the limit, while 758 characters (783) are refused.
    struct Case {
        const char* name;
        std::string lines;
    } cases[] = {
        {"variables in any letter case", "folder = \"#program files#\\\\P\"\n"},
        {"a drive", "folder = \"C:\\\\P\"\n"},
        {"a share", "folder = \"\\\\\\\\server\\\\share\\\\P\"\n"},
        {"the parent of a remembered folder",
         "folder = \"#parent#\"\nfolder-registry = { root = \"HKLM\", key = \"Software\\\\P\" }\n"},
        {"one place for two systems",
         "[[variant.file]]\nsource = \"9x/a.dll\"\ndestination = \"a.dll\"\nos = [\"95\", \"98\"]\n"
         "[[variant.file]]\nsource = \"nt/a.dll\"\ndestination = \"A.dll\"\nos = [\"xp\"]\n"},
        {"one name in two folders",
         "[[variant.file]]\nsource = \"a.txt\"\n[[variant.file]]\nsource = \"a.txt\"\n"
         "folder = \"windows\"\n"},
        {"the uninstaller's name without an uninstaller",
         "product-name = \"\"\n[[variant.file]]\nsource = \"Uninstall.exe\"\n"},
        {"the date as a number", registry + "type = \"number\"\nvalue = \"#date#\"\n"},
        {"a negative number", registry + "type = \"number\"\nvalue = \"-1\"\n"},
        {"a lone hash", registry + "value = \"#1 of 3\"\n"},
        {"line breaks in a file edit",
         "[[variant.file-edit]]\nfile = \"#Windows#\\\\a.txt\"\ntext = \"a\\r\\nb\"\n"
         "append = true\n"},
        {"dots inside names",
         "[[variant.ini]]\nfile = \"#Windows#\\\\a..b.ini\"\nsection = \"S\"\nkey = \"K\"\n"},
        {"the longest destination",
         "[[variant.file]]\nsource = \"a\"\ndestination = \"" + std::string(234, 'd') + "\"\n"},
    };
    // "(no error)" means `ParseManifest` returned without throwing. Each case is checked on its
    // own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf(kHead + c.lines), "(no error)");
    }
}

// A character of an information or licence file that the code page lacks
// is named by the file's line and column, as itself and by its number.
TEST(ManifestChecks, CodePageErrorsInTextFilesNameLineAndColumn) {
    TestFolder folder;
    folder.Write("a.txt", "a");
    const std::string info = folder.Write("info.txt", "first line\nsecond Жline\n");
    try {
        kpack::BuildPackage(kpack::ParseManifest(
            kHead + "information = \"info.txt\"\n[[variant.file]]\nsource = \"a.txt\"\n",
            folder.path()));
        // Reached only when no `PackError` was thrown, which makes the test fail.
        FAIL() << "built";
    } catch (const kpack::PackError& error) {
        EXPECT_EQ(std::string(error.what()),
                  info +
                      ":2:8: the information file holds U+0416 'Ж', which code page 1252 "
                      "cannot hold (use only characters of the package's code page, or set "
                      "[setup] code-page)");
    }
}

// A source that is not a regular file is refused before it is opened: a
// FIFO would block the build for ever.
TEST(ManifestChecks, AFifoSourceIsRefusedWithoutOpeningIt) {
    TestFolder folder;
    // Creates a named pipe readable and writable by the owner. Opening one for reading would wait
    // for a writer, so the check must come first.
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    const std::string manifest = folder.Write(
        "kestrel.toml", kHead + "[[variant.file]]\nsource = \"pipe\"\ndestination = \"a.txt\"\n");
    try {
        kpack::BuildPackage(kpack::ReadManifestFile(manifest));
        FAIL() << "built";
    } catch (const kpack::PackError& error) {
        EXPECT_EQ(std::string(error.what()),
                  manifest + ":5:10: source file '" + folder.Path("pipe") +
                      "' is not a regular file (a FIFO); name the file itself");
    }
}

// Checks only that each lead byte is followed by the right number of continuation bytes
// (10xxxxxx). An empty string counts as UTF-8.
bool IsUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3 and
        // 11110xxx gives 4. A stray continuation byte or anything from 0xF8 gives 0. For example,
        // 0xC3 >> 5 is 6, so 2.
        const size_t n = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
        // Rejects a bad lead byte, and a sequence cut off at the end of the text.
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The package holds code page 1252; inspect shows its names as a UTF-8
// terminal (and grep) reads them.
TEST(ManifestChecks, InspectPrintsNamesInUtf8) {
    TestFolder folder;
    folder.Write("a.txt", "a");
    const kpack::Bytes package = kpack::PackageFileBytes(kpack::BuildPackage(
        kpack::ParseManifest(kHead + "name = \"Édition\"\n[[variant.file]]\nsource = \"a.txt\"\n"
                                     "destination = \"Café\\\\Ünïcode ½.txt\"\n",
                             folder.path())));
    const std::string path = folder.WriteBytes("p.pkg", package);
    std::ostringstream out;
    ASSERT_EQ(kpack::InspectPackage(path, out), 0) << out.str();
    const std::string shown = out.str();
    EXPECT_TRUE(IsUtf8(shown));
    // The backslash in the destination is shown doubled, as in the report's quoted form.
    EXPECT_NE(shown.find("\"Café\\\\Ünïcode ½.txt\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"Édition\""), std::string::npos) << shown;
    // Without a code page given, the inspector assumes 1252 and says so in its report.
    EXPECT_NE(shown.find("texts: code page 1252 (assumed), shown in UTF-8"), std::string::npos);
    // The same bytes read as another code page give other characters.
    std::ostringstream greek;
    // The fourth argument sets the code page used to decode the stored bytes.
    ASSERT_EQ(kpack::InspectPackage(path, greek, "", 1253), 0);
    // The byte stored for 'é' under 1252 reads as 'ι' under 1253. The rest of the name is ASCII
    // and stays the same.
    EXPECT_NE(greek.str().find("\"Cafι\\\\"), std::string::npos) << greek.str();
}

TEST(ManifestChecks, DisplayDecodingKeepsUndefinedBytesVisible) {
    // 0xE9 is 'é' in 1252. A byte the code page leaves undefined is shown as a `\x` escape rather
    // than dropped, and ASCII passes unchanged in any code page.
    EXPECT_EQ(kpack::DecodeForDisplay("caf\xE9", 1252), "café");
    EXPECT_EQ(kpack::DecodeForDisplay("a\x81z", 1252), "a\\x81z") << "0x81 is not defined in 1252";
    EXPECT_EQ(kpack::DecodeForDisplay("plain", 1251), "plain");
}

// A package file for /S is installed by the same runtime as the setup
// program, so it carries the same default uninstaller, found beside the
// stub; with no stub to look beside, the build says it is left out.
TEST(ManifestChecks, PackageOnlyCarriesTheDefaultUninstallerOrSaysItIsLeftOut) {
    TestFolder folder;
    folder.Write("f.txt", "payload");
    // The stub is written into bin/, and the uninstaller beside it as kestrel-uninstall.exe. That
    // is where the build looks for it.
    const std::string stub = folder.WriteBytes("bin/kestrel-setup.exe", RuntimeLikeStub());
    // The uninstaller's byte count is what the inspector must report when the package carries it.
    const kpack::Bytes uninstaller = MinimalPe(PeFixture{});
    folder.WriteBytes("bin/kestrel-uninstall.exe", uninstaller);
    const std::string manifest =
        folder.Write("kestrel.toml", kHead + "[[variant.file]]\nsource = \"f.txt\"\n");
    struct Case {
        const char* name;
        std::string options;
        bool carried;
        const char* note;  // a part of stderr; "" for none at all
    } cases[] = {
        {"with a stub", "--stub '" + stub + "'", true, ""},
        {"without a stub", "", false,
         "kestrel-pack: note: --package-only without a stub: the package leaves out the default "
         "uninstaller"},
        {"with a stub that is not there", "--stub '" + folder.Path("none.exe") + "'", false,
         "cannot be opened: No such file or directory: the package leaves out the default "
         "uninstaller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same output and error files, so each run overwrites the last.
        const std::string out = folder.Path("setup.pkg"), err = folder.Path("err.txt");
        // Paths are quoted with single quotes for the shell, and stderr is redirected into the
        // error file. `KPACK_TOOL` gives the tool's path.
        const std::string command = std::string("'") + KPACK_TOOL + "' build '" + manifest +
                                    "' --package-only -o '" + out + "' " + c.options + " 2>'" +
                                    err + "'";
        const int status = std::system(command.c_str());
        // All three cases must exit 0. A missing or unopenable stub only leaves the uninstaller
        // out, with a note.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const kpack::Bytes text = ReadBytes(err);
        const std::string said(text.begin(), text.end());
        // An empty note means stderr must be entirely empty. Otherwise the note must appear within
        // it.
        if (c.note[0])
            EXPECT_NE(said.find(c.note), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        std::ostringstream inspected;
        ASSERT_EQ(kpack::InspectPackage(out, inspected), 0) << inspected.str();
        // The uninstaller line must be present exactly when the case expects it to be carried.
        EXPECT_EQ(
            inspected.str().find("uninstaller program, " + std::to_string(uninstaller.size()) +
                                 " bytes") != std::string::npos,
            c.carried)
            << inspected.str();
    }
}

}  // namespace
