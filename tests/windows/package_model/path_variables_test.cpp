// Path variables: tokens, their values and fallbacks, and the bounds of the
// expansion.
#include <shlobj.h>
#include <string.h>

#include "base/paths.h"
#include "base/run_state.h"
#include "tests/windows/package_model/model_fixture.h"
#include "system/shell_folder.h"

using namespace model;

namespace {

// Adds nothing to ModelTest, which supplies the fresh run state and teardown.
class PathVariables : public ModelTest {};

void SetInstallFolder(const std::string& folder) {
    // There is no bound on the copy. The longest folder used in these tests is 259 characters.
    strcpy(g_runState.installFolder, folder.c_str());
}

// The text between two '#' is a variable name compared without regard to case. A known name is
// replaced. An unknown or empty name (Other, b, "Install Dir", the empty name) is removed together
// with both hashes. Hashes pair left to right, and a '#' left without a partner is copied as is.
TEST_F(PathVariables, TextAroundTokensAndUnpairedHashesFollowTheTokenRules) {
    SetInstallFolder("C:\\Target");
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"x#Other#y", "xy"},
        {"x#", "x#"},
        {"#", "#"},
        {"##", ""},  // an empty name is unlisted too
        {"a#b#c", "ac"},
        {"a#b#c#d", "ac#d"},  // the third '#' is lone again
        {"#InstallDir#\\app.exe", "C:\\Target\\app.exe"},
        {"#installdir##INSTALLDIR#", "C:\\TargetC:\\Target"},
        {"#Install Dir#", ""},  // names are compared whole
        {"#InstallDir", "#InstallDir"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.source), c.expected) << c.source;
}

TEST_F(PathVariables, SystemFoldersComeFromTheSystemWithoutTrailingBackslash) {
    // Each value must have no trailing backslash. The expected values come from the same system
    // calls the helpers use.
    EXPECT_EQ(Expand("#windows#\\win.ini"), WindowsFolder() + "\\win.ini");
    EXPECT_EQ(Expand("#WINDOWS#"), WindowsFolder());
    EXPECT_EQ(Expand("#System#"), SystemFolder());
    std::string temp = Expand("#TempDir#");
    EXPECT_EQ(temp, TempFolder());
    EXPECT_NE(temp.back(), '\\');
    EXPECT_EQ(Expand("#MyDocuments#"), RealShellFolder(CSIDL_PERSONAL));
    EXPECT_EQ(Expand("#AppData#"), RealShellFolder(CSIDL_APPDATA));
}

TEST_F(PathVariables, ADriveRootKeepsItsBackslashAndLongerFoldersLoseOne) {
    char saved[MAX_PATH];
    // A return of 0 means TMP was unset. Restoring with nullptr then deletes the variable again
    // instead of leaving an empty one.
    DWORD had = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    struct Case {
        const char* temp;
        const char* expected;
    } cases[] = {{"C:\\", "C:\\"}, {"C:\\windows\\", "C:\\windows"}};
    for (const Case& c : cases) {
        SetEnvironmentVariableA("TMP", c.temp);  // GetTempPathA reads TMP first
        EXPECT_EQ(Expand("#TempDir#"), c.expected);
    }
    SetEnvironmentVariableA("TMP", had ? saved : nullptr);

    struct Folder {
        const char* installFolder;
        const char* expected;
    } folders[] = {{"D:\\", "D:\\"}, {"D:\\App\\", "D:\\App"}, {"D:\\App\\\\", "D:\\App\\"}};
    for (const Folder& f : folders) {
        SetInstallFolder(f.installFolder);
        EXPECT_EQ(Expand("#InstallDir#"), f.expected) << f.installFolder;
    }
}

// SourceDir is the package path up to its last backslash, with that backslash excluded. So
// D:\setup.exe gives D: with no backslash, unlike the root rule for InstallDir. A UNC share keeps
// its leading pair, and a bare file name gives an empty value.
TEST_F(PathVariables, SourceDirIsTheFolderOfTheSetupProgram) {
    struct Case {
        const char* packagePath;
        const char* expected;
    } cases[] = {
        {"D:\\setup.exe", "D:"},
        {"C:\\Media\\Disk1\\setup.exe", "C:\\Media\\Disk1"},
        {"\\\\server\\share\\setup.exe", "\\\\server\\share"},
        {"setup.exe", ""},
    };
    for (const Case& c : cases) {
        strcpy(g_runState.packagePath, c.packagePath);
        EXPECT_EQ(Expand("#SourceDir#"), c.expected) << c.packagePath;
    }
}

TEST_F(PathVariables, DateIsTodayAsYearMonthDay) {
    auto today = [] {
        SYSTEMTIME t;
        GetLocalTime(&t);
        // The date is built as year × 10000 + month × 100 + day, which yields eight digits with a
        // two-digit month and day. Reading it before and after the expansion accepts a change of
        // day in between.
        return std::to_string(t.wYear * 10000UL + t.wMonth * 100UL + t.wDay);
    };
    std::string before = today();
    std::string date = Expand("#Date#");
    std::string after = today();  // the date may turn between the calls
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(date.size(), 8u);
}

TEST_F(PathVariables, MeasuringCutAndInPlaceCallsAgreeWithTheFullExpansion) {
    SetInstallFolder("C:\\abcdefghijklmnopqrstuvwxyz0");  // 30 characters
    const char* texts[] = {"#InstallDir#", "x#Other#y", "#Windows#\\#System#", "a#"};
    for (const char* text : texts) {
        std::string full = Expand(text);
        EXPECT_EQ(ExpandVariables(nullptr, text, kExpansionAreaSize), full.size()) << text;
        EXPECT_EQ(ExpandVariables(nullptr, text, 0), full.size()) << text;
    }

    char cut[16];
    memset(cut, 'Z', sizeof cut);
    // A capacity of 10 stores 9 characters and the NUL, giving C:\abcdef. The sentinel right after
    // them stays untouched.
    EXPECT_EQ(ExpandVariables(cut, "#InstallDir#", 10), 30u);
    EXPECT_STREQ(cut, "C:\\abcdef");
    EXPECT_EQ(cut[10], 'Z');  // nothing written past the capacity

    char untouched[4] = "abc";
    EXPECT_EQ(ExpandVariables(untouched, "#InstallDir#", 0), 30u);
    EXPECT_STREQ(untouched, "abc");

    char one[2] = "q";
    // A capacity of 1 leaves room only for the terminating NUL.
    EXPECT_EQ(ExpandVariables(one, "#InstallDir#", 1), 30u);
    EXPECT_STREQ(one, "");

    // The source and destination are the same buffer. The 33-character source must still come out
    // as 30 + 4 + 1 + 30 + 4 = 69 characters, with the second token read correctly.
    char same[kPathCapacity] = "#InstallDir#\\bin;#InstallDir#\\lib";
    EXPECT_EQ(ExpandVariables(same, same, sizeof same), 69u);
    EXPECT_STREQ(same, "C:\\abcdefghijklmnopqrstuvwxyz0\\bin;C:\\abcdefghijklmnopqrstuvwxyz0\\lib");
}

TEST_F(PathVariables, ThousandsOfTokensStayInsideTheWorkAreaAndTheBuffer) {
    std::string folder = "C:\\" + std::string(256, 'f');  // 259 characters
    SetInstallFolder(folder);
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "#InstallDir#";
    // That is 5000 × 259 = 1,295,000 characters, which is what both calls must return.
    const size_t full = 5000 * folder.size();  // far beyond the work area

    EXPECT_EQ(ExpandVariables(nullptr, text.c_str(), kExpansionAreaSize), full);
    std::string out(kExpansionAreaSize + 4096, 'Z');
    // The caller's buffer is 4096 bytes larger than the work area, but storage still stops at the
    // work area. The sentinel at index kExpansionAreaSize shows it.
    EXPECT_EQ(ExpandVariables(&out[0], text.c_str(), static_cast<uint32_t>(out.size())), full);
    // The stored part ends at the work area's last character.
    EXPECT_EQ(strlen(out.c_str()), kExpansionAreaSize - 1);
    EXPECT_EQ(out.compare(0, folder.size(), folder), 0);
    EXPECT_EQ(out[kExpansionAreaSize], 'Z');

    // Tokens longer than any name, and many unlisted ones, simply vanish.
    std::string noise = "#" + std::string(5000, 'n') + "#";
    for (int i = 0; i < 3000; ++i) noise += "#x#";
    noise += "end";
    EXPECT_EQ(Expand(noise), "end");
}

// On success the buffer holds the same path SHGetFolderPathA reports. On failure it keeps its
// previous contents, the same contract FakeLookup follows.
TEST_F(PathVariables, ShellFolderPathAnswersOnlyForFoldersTheShellHas) {
    char buffer[kPathCapacity];
    ASSERT_TRUE(ShellFolderPath(CSIDL_APPDATA, buffer));
    EXPECT_EQ(buffer, RealShellFolder(CSIDL_APPDATA));
    strcpy(buffer, "kept");
    EXPECT_FALSE(ShellFolderPath(0x7F, buffer));  // no such folder
    EXPECT_STREQ(buffer, "kept");
}

// The fallbacks of both system families when the shell lacks folders. Each
// case names the folders the shell has and the expected value of every token.
TEST_F(PathVariables, ApplicationDataFallbacksFollowTheSystemFamily) {
    // On the 9x family with no shell, app-data tokens fall back to Windows\Application Data and
    // user folders to the Windows folder. On NT they stay literal text, and user folders become
    // c:\. Given AppData, NT takes its parent as the user folder, derives Local Settings from
    // there, and puts All Users beside it. A value with no backslash has no parent, so the derived
    // values fall to c:\. A common folder at a drive root gives C: for AllUsersDir.
    const std::string win = WindowsFolder();
    const std::string winData = win + "\\Application Data";
    const std::map<int, std::string> none;
    const std::map<int, std::string> appDataOnly = {
        {CSIDL_APPDATA, "C:\\Documents and Settings\\ann\\Application Data"}};
    const std::map<int, std::string> flatAppData = {{CSIDL_APPDATA, "AppData"}};
    const std::map<int, std::string> rootCommon = {{CSIDL_COMMON_APPDATA, "C:\\ProgramData"},
                                                   {CSIDL_PROFILE, "C:\\Users\\ann"}};
    const std::map<int, std::string> flatCommon = {{CSIDL_COMMON_APPDATA, "Common"}};
    struct Case {
        const char* label;
        bool isNt;
        // The case holds a reference to one of the maps above, and those maps outlive the table.
        const std::map<int, std::string>& shell;
        const char* token;
        std::string expected;
    } cases[] = {
        {"9x, no shell", false, none, "#AppData#", winData},
        {"9x, no shell", false, none, "#LocalAppData#", winData},
        {"9x, no shell", false, none, "#AllUsersAppData#", winData},
        {"9x, no shell", false, none, "#UserDir#", win},
        {"9x, no shell", false, none, "#AllUsersDir#", win},
        {"9x, AppData", false, appDataOnly, "#LocalAppData#",
         "C:\\Documents and Settings\\ann\\Application Data"},
        {"9x, AppData", false, appDataOnly, "#AllUsersAppData#",
         "C:\\Documents and Settings\\ann\\Application Data"},
        {"NT, no shell", true, none, "#AppData#", "#AppData#"},
        {"NT, no shell", true, none, "#LocalAppData#", "#LocalAppData#"},
        {"NT, no shell", true, none, "#AllUsersAppData#", "#AllUsersAppData#"},
        {"NT, no shell", true, none, "#UserDir#", "c:\\"},
        {"NT, no shell", true, none, "#AllUsersDir#", "c:\\"},
        {"NT, no shell", true, none, "#MyDocuments#", "#MyDocuments#"},
        {"NT, AppData", true, appDataOnly, "#LocalAppData#",
         "C:\\Documents and Settings\\ann\\Local Settings\\Application Data"},
        {"NT, AppData", true, appDataOnly, "#AllUsersAppData#",
         "C:\\Documents and Settings\\All Users\\Application Data"},
        {"NT, AppData", true, appDataOnly, "#UserDir#", "C:\\Documents and Settings\\ann"},
        {"NT, AppData", true, appDataOnly, "#AllUsersDir#",
         "C:\\Documents and Settings\\All Users"},
        {"NT, flat AppData", true, flatAppData, "#LocalAppData#", "c:\\"},
        {"NT, flat AppData", true, flatAppData, "#AllUsersAppData#", "c:\\"},
        {"NT, flat AppData", true, flatAppData, "#UserDir#", "c:\\"},
        {"NT, flat AppData", true, flatAppData, "#AllUsersDir#", "c:\\"},
        {"NT, common", true, rootCommon, "#AllUsersAppData#", "C:\\ProgramData"},
        {"NT, common", true, rootCommon, "#AllUsersDir#", "C:"},
        {"NT, common", true, rootCommon, "#UserDir#", "C:\\Users\\ann"},
        {"9x, flat common", false, flatCommon, "#AllUsersDir#", "c:\\"},
    };
    for (const Case& c : cases) {
        // Each case builds a new fake shell for its iteration, so it sees exactly its own folders
        // and none left from the case before.
        FakeShell shell(c.shell);
        g_runState.isNt = c.isNt;
        EXPECT_EQ(Expand(c.token), c.expected) << c.label << ": " << c.token;
    }
}

// The tokens read ProgramFilesDir and CommonFilesDir from the version key under
// HKEY_LOCAL_MACHINE. A missing CommonFilesDir becomes ProgramFilesDir plus \Common Files. A
// trailing backslash is dropped except on a root. REG_EXPAND_SZ text is used unexpanded. With
// neither value, or with no key at all, the tokens stay literal.
TEST_F(PathVariables, ProgramFoldersComeFromTheVersionKey) {
    // The machine's own values as a baseline, read before the override.
    {
        std::string programFiles = Expand("#Program Files#");
        EXPECT_NE(programFiles, "#Program Files#");
        EXPECT_NE(Expand("#CommonFiles#"), "#CommonFiles#");
    }
    struct Case {
        const char* label;
        const char* programFiles;  // null: value absent
        const char* commonFiles;
        DWORD type;
        const char* expectedProgramFiles;
        const char* expectedCommonFiles;
    } cases[] = {
        {"both values", "D:\\Programs", "D:\\Shared", REG_SZ, "D:\\Programs", "D:\\Shared"},
        {"no CommonFilesDir", "D:\\Programs", nullptr, REG_SZ, "D:\\Programs",
         "D:\\Programs\\Common Files"},
        {"trailing backslashes", "D:\\Programs\\", "E:\\", REG_SZ, "D:\\Programs", "E:\\"},
        {"raw expandable text", "%SystemDrive%\\Programs", nullptr, REG_EXPAND_SZ,
         "%SystemDrive%\\Programs", "%SystemDrive%\\Programs\\Common Files"},
        {"neither value", nullptr, nullptr, REG_SZ, "#Program Files#", "#CommonFiles#"},
    };
    for (const Case& c : cases) {
        // Each case gets a new override and scratch key, so no value carries over from the case
        // before.
        MachineKeyOverride machine;
        ASSERT_TRUE(machine.active) << "RegOverridePredefKey is not available";
        // An empty key, so that "neither value" still finds the key.
        machine.SetVersionValue("Unrelated", "x");
        if (c.programFiles) machine.SetVersionValue("ProgramFilesDir", c.programFiles, c.type);
        if (c.commonFiles) machine.SetVersionValue("CommonFilesDir", c.commonFiles, c.type);
        EXPECT_EQ(Expand("#Program Files#"), c.expectedProgramFiles) << c.label;
        EXPECT_EQ(Expand("#CommonFiles#"), c.expectedCommonFiles) << c.label;
    }
    // Nothing is written, so the redirected machine key has no version subkey at all.
    MachineKeyOverride missingKey;  // the version key itself is absent
    EXPECT_EQ(Expand("#Program Files#|#CommonFiles#"), "#Program Files#|#CommonFiles#");
}

TEST_F(PathVariables, TrailingBackslashHelpersKeepRootsAndCapacity) {
    struct Case {
        const char* path;
        const char* stripped;
        const char* ensured;
    } cases[] = {
        {"", "", ""},
        {"C:\\", "C:\\", "C:\\"},
        {"C:", "C:", "C:\\"},
        {"C:\\App\\", "C:\\App", "C:\\App\\"},
        {"C:\\App\\\\", "C:\\App\\", "C:\\App\\\\"},
        {"C:\\App", "C:\\App", "C:\\App\\"},
        {"ab\\", "ab\\", "ab\\"},
    };
    for (const Case& c : cases) {
        char a[kPathCapacity], b[kPathCapacity];
        strcpy(a, c.path);
        strcpy(b, c.path);
        StripTrailingBackslash(a);
        EXPECT_TRUE(EnsureTrailingBackslash(b));
        EXPECT_STREQ(a, c.stripped) << c.path;
        EXPECT_STREQ(b, c.ensured) << c.path;
    }
    char full[8] = "abcdefg";  // 7 characters fill a buffer of 8
    // With an explicit capacity there must be room for both the backslash and the NUL. Seven
    // characters in 8 bytes leave no room, so the call fails and changes nothing. Six characters
    // fit.
    EXPECT_FALSE(EnsureTrailingBackslash(full, sizeof full));
    EXPECT_STREQ(full, "abcdefg");
    char room[8] = "abcdef";
    EXPECT_TRUE(EnsureTrailingBackslash(room, sizeof room));
    EXPECT_STREQ(room, "abcdef\\");
}

}  // namespace
