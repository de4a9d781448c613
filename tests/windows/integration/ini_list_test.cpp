// The INI list: values with path variables, keep-existing, the file named by a
// package file in another letter case, and the hook that may rewrite a value.
#include "engine/ini_list.h"
#include "integration/extension_hooks.h"
#include "tests/windows/integration/list_fixture.h"

using namespace liststest;

namespace {

// Builds manifest text rather than a Manifest object, so Load parses it.
class IniList : public ListTest {
  protected:
    std::string Entry(const std::string& file, const char* key, const std::string& value,
                      bool keep = false) const {
        // File and value sit in single-quoted literal strings, so Windows backslashes reach the
        // parser unescaped; the section is always Setup.
        return "[[variant.ini]]\nfile = '" + file + "'\nsection = \"Setup\"\nkey = \"" + key +
               "\"\nvalue = '" + value + "'\n" + (keep ? "keep-existing = true\n" : "");
    }
};

// keep-existing keeps only "Set", which holds "old"; the empty "Empty" and the absent "Missing"
// are written, as is "Plain" without the flag; #InstallDir# is expected to expand to folder_.
TEST_F(IniList, WritesValuesAndKeepsOnlyThoseThatHoldSomething) {
    const std::string ini = folder_ + "\\app.ini";
    WriteText(ini, "[Setup]\r\nSet=old\r\nEmpty=\r\n");
    Load(Entry(ini, "Folder", "#InstallDir#\\data") + Entry(ini, "Set", "new", true) +
         Entry(ini, "Empty", "new", true) + Entry(ini, "Missing", "new", true) +
         Entry(ini, "Plain", "new"));
    ApplyIniList();
    const std::string text = ReadText(ini);  // on disk: every write was flushed
    // Only presence is checked, not the order of the lines.
    for (const std::string& line : {"Folder=" + folder_ + "\\data\r\n", std::string("Set=old\r\n"),
                                    std::string("Empty=new\r\n"), std::string("Missing=new\r\n"),
                                    std::string("Plain=new\r\n")})
        EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << " in\n" << text;
}

// The entry names "data\SETTINGS.INI" while the package file's destination is "Data\Settings.ini";
// the value must land in the installed file.
TEST_F(IniList, APackageFileNameInAnotherCaseMeansItsDestination) {
    WriteText(folder_ + "\\settings-source.ini", "[Setup]\r\n");
    const std::string installed = folder_ + "\\Data\\Settings.ini";
    CreateDirectoryA((folder_ + "\\Data").c_str(), nullptr);
    WriteText(installed, "[Setup]\r\n");
    Load(
        "[[variant.file]]\nsource = \"settings-source.ini\"\ndestination = 'Data\\Settings.ini'\n" +
        Entry("data\\SETTINGS.INI", "Key", "value"));
    ApplyIniList();
    EXPECT_NE(ReadText(installed).find("Key=value"), std::string::npos) << ReadText(installed);
}

// The hook is expected to turn "rewrite me" into "rewritten" and pass the other value through
// unchanged.
TEST_F(IniList, TheHookMayRewriteTheValue) {
    HMODULE hooks = LoadLibraryA(KESTREL_TEST_LIST_HOOKS);
    ASSERT_NE(hooks, nullptr);
    AttachHookLibrary(hooks, nullptr);
    const std::string ini = folder_ + "\\hooked.ini";
    Load(Entry(ini, "Rewritten", "rewrite me") + Entry(ini, "Kept", "as written"));
    ApplyIniList();
    AttachHookLibrary(nullptr, nullptr);
    FreeLibrary(hooks);
    const std::string text = ReadText(ini);
    EXPECT_NE(text.find("Rewritten=rewritten\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Kept=as written\r\n"), std::string::npos) << text;
}

}  // namespace
