#include <windows.h>
#include <shlobj.h>

#include <string.h>

#include "integration/shortcut_folder.h"
#include "base/ascii_case.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "integration/path_variables.h"
#include "package/relative_path.h"
#include "package/shortcut_tokens.h"

namespace {

const char kQuickLaunchPath[] = "Microsoft\\Internet Explorer\\Quick Launch";
const char kAllUsersAppData[] = "\\All Users\\Application Data";
const char kDriveCRoot[] = "c:\\";

// The base folders of a place: for the user and for all users; Quick Launch
// lies below the application-data folders.
struct Place {
    int userFolder;
    int commonFolder;
    bool quickLaunch;
};
const Place kPrograms = {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, false};
const Place kStartMenu = {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, false};
const Place kStartup = {CSIDL_STARTUP, CSIDL_COMMON_STARTUP, false};
const Place kQuickLaunch = {CSIDL_APPDATA, CSIDL_COMMON_APPDATA, true};
const Place kDesktop = {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, false};

bool AppendBelow(char* path, const char* tail) { return JoinPath(path, path, tail); }

// Quick Launch when the shell has no application-data folder: below the
// Windows folder on the 9x family; for all users, beside the user's profile.
bool QuickLaunchFallback(bool common, char* out) {
    if (!common) {
        if (g_runState.isNt) return false;
        const UINT n = GetWindowsDirectoryA(out, kPathCapacity);
        return n != 0 && n < kPathCapacity && AppendWhole(out, "\\Application Data") &&
               AppendBelow(out, kQuickLaunchPath);
    }
    if (!g_shellFolderLookup(CSIDL_APPDATA, out)) return false;
    if (!CutAtLastBackslash(out) || !CutAtLastBackslash(out)) {
        strcpy(out, kDriveCRoot);
        return true;
    }
    return AppendWhole(out, kAllUsersAppData) && AppendBelow(out, kQuickLaunchPath);
}

bool BaseFolder(const Place& place, bool common, char* out) {
    if (!g_shellFolderLookup(common ? place.commonFolder : place.userFolder, out))
        return place.quickLaunch && QuickLaunchFallback(common, out);
    return !place.quickLaunch || AppendBelow(out, kQuickLaunchPath);
}

// Splits an element into its place and sub-folder.
const Place& ElementPlace(const char* element, const char** subFolder) {
    *subFolder = "";
    if (SameIgnoringAsciiCase(element, kStartupToken)) return kStartup;
    if (SameIgnoringAsciiCase(element, kQuickLaunchToken)) return kQuickLaunch;
    const char* rest;
    const Place* place = &kPrograms;
    if ((rest = AfterAsciiPrefix(element, kStartMenuToken)))
        place = &kStartMenu;
    else if ((rest = AfterAsciiPrefix(element, kDesktopToken)))
        place = &kDesktop;
    else
        rest = element;
    if (place != &kPrograms && *rest == '\\') ++rest;
    *subFolder = rest;
    return *place;
}

}  // namespace

bool ShortcutFolder(const char* element, bool allUsers, char* folder, uint8_t* depth) {
    const char* written;
    const Place& place = ElementPlace(element, &written);
    // Trailing backslashes name no further level.
    char subFolder[kPathCapacity];
    size_t n = strlen(written);
    while (n > 0 && written[n - 1] == '\\') --n;
    if (n >= sizeof subFolder) return false;
    memcpy(subFolder, written, n);
    subFolder[n] = 0;
    // The uninstaller removes the folders made for a shortcut, so a
    // sub-folder must stay below its base folder.
    if (subFolder[0] && !IsSafeRelativePath(subFolder)) return false;

    if (!BaseFolder(place, allUsers && g_runState.isNt, folder)) return false;
    if (subFolder[0] && !AppendBelow(folder, subFolder)) return false;
    StripTrailingBackslash(folder);
    uint8_t levels = 0;
    for (const char* p = subFolder; *p; ++p)
        if (*p == '\\' || *p == '/') ++levels;
    *depth = levels;
    return true;
}
