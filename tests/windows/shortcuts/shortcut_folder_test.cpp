// Where a folder element points when the shell lacks a folder: the Quick
// Launch fallbacks of the 9x family and of all users, and no shortcut at all
// where there is no fallback.
#include <shlobj.h>

#include "base/run_state.h"
#include "integration/shortcut_folder.h"
#include "tests/windows/package_model/model_fixture.h"

using namespace model;

namespace {

const char kQuickLaunch[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

// The folder an element resolves to, or "(none)".
std::string Folder(const char* element, bool allUsers, int* depth = nullptr) {
    // Seeded with values no real result has, so an output that ShortcutFolder leaves unset on
    // success shows up as "untouched" or as a depth of 99.
    char folder[MAX_PATH] = "untouched";
    uint8_t levels = 99;
    // A false return becomes "(none)", which the cases use for "no shortcut at all"; the buffer is
    // then not looked at.
    if (!ShortcutFolder(element, allUsers, folder, &levels)) return "(none)";
    if (depth) *depth = levels;
    return folder;
}

class ShortcutFolders : public ModelTest {};

TEST_F(ShortcutFolders, QuickLaunchFallsBackWhereTheSystemKeepsItsApplicationData) {
    const std::string windows = WindowsFolder();
    // Each case gives the fake shell's folders and the system family, then resolves
    // "#QuickLaunch#". In the NT all-users case, the user's "C:\Users\bob\Application Data" is
    // expected to become "C:\Users\All Users\Application Data" plus the Quick Launch tail. On 9x,
    // with no application data, the Windows folder's "Application Data" is used instead.
    const struct {
        const char* label;
        bool isNt;
        bool allUsers;
        // The folders the fake shell reports, by CSIDL; an empty map means the shell knows no
        // folder at all.
        std::map<int, std::string> shell;
        std::string expected;
    } cases[] = {
        {"9x, user, no application data",
         false,
         false,
         {},
         windows + "\\Application Data" + kQuickLaunch},
        {"9x, all users: the user's own",
         false,
         true,
         {{CSIDL_APPDATA, "C:\\W\\AppData"}},
         std::string("C:\\W\\AppData") + kQuickLaunch},
        {"NT, user, no application data", true, false, {}, "(none)"},
        {"NT, all users, from the user's application data",
         true,
         true,
         {{CSIDL_APPDATA, "C:\\Users\\bob\\Application Data"}},
         std::string("C:\\Users\\All Users\\Application Data") + kQuickLaunch},
        {"NT, all users, application data without two backslashes",
         true,
         true,
         {{CSIDL_APPDATA, "C:\\AppData"}},
         "c:\\"},
        {"NT, all users, no application data at all", true, true, {}, "(none)"},
        {"NT, all users, the shell has the common folder",
         true,
         true,
         {{CSIDL_COMMON_APPDATA, "C:\\ProgramData\\"}},
         std::string("C:\\ProgramData") + kQuickLaunch},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so one case's folders never carry over into the next.
        FakeShell shell(c.shell);
        // Chooses between the 9x and the NT fallback; ShortcutFolder reads it from the global run
        // state.
        g_runState.isNt = c.isNt;
        EXPECT_EQ(Folder("#QuickLaunch#", c.allUsers), c.expected) << c.label;
    }
}

TEST_F(ShortcutFolders, OtherPlacesHaveNoFallbackAndSubFoldersStayBelowTheirPlace) {
    // Only Programs and the user's desktop are known here, so every other place has to come out as
    // "(none)".
    FakeShell shell({{CSIDL_PROGRAMS, "C:\\P"}, {CSIDL_DESKTOPDIRECTORY, "C:\\D"}});
    int depth = -1;
    EXPECT_EQ(Folder("#Start Menu#\\X", false), "(none)");
    EXPECT_EQ(Folder("#Startup#", false), "(none)");
    EXPECT_EQ(Folder("#Desktop#", true), "(none)") << "all users on NT: the common desktop";
    // The depth counts the levels after the first below the place: "A\B" gives 1 and "Sub" gives
    // 0.
    EXPECT_EQ(Folder("A\\B\\", false, &depth), "C:\\P\\A\\B");
    EXPECT_EQ(depth, 1) << "a trailing backslash names no further level";
    EXPECT_EQ(Folder("#Desktop#Sub", false, &depth), "C:\\D\\Sub");
    EXPECT_EQ(depth, 0);
    // Each one either climbs out of its place, holds an empty level, is rooted, or names a drive;
    // each is refused outright.
    for (const char* escaping : {"..\\Windows", "#Desktop#\\..\\..", "A\\\\B", "\\Root", "C:x"})
        EXPECT_EQ(Folder(escaping, false), "(none)") << escaping;
    // 300 characters exceed MAX_PATH (260), so the folder cannot fit in the buffer.
    EXPECT_EQ(Folder(std::string(300, 'a').c_str(), false), "(none)") << "too long for a path";
    g_runState.isNt = false;
    // Only 9x changes here: the all-users desktop then maps to the user's own "C:\D".
    EXPECT_EQ(Folder("#Desktop#", true), "C:\\D") << "9x: all users means the user";
}

}  // namespace
