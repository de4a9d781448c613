/*
 * Answers two questions against the current paths of ten shell folders, looked up on each call and
 * skipped when the shell gives none: whether a path lies strictly inside one, and whether a folder
 * is one or lies above one, Quick Launch included.
 */
#include "uninstaller/shell_folders.h"

#include <windows.h>

#include <shlobj.h>

#include "base/run_state.h"
#include "system/shell_folder.h"
#include "uninstaller/logged_paths.h"

namespace {

const int kShortcutBaseFolders[] = {
    CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, CSIDL_STARTMENU,        CSIDL_COMMON_STARTMENU,
    CSIDL_STARTUP,  CSIDL_COMMON_STARTUP,  CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY,
    CSIDL_APPDATA,  CSIDL_COMMON_APPDATA,
};

// Quick Launch lies below the application data folders, which are protected
// with everything above them; its own levels are protected here.
const char kQuickLaunch[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

}  // namespace

bool IsInShellFolder(const char* path) {
    for (int csidl : kShortcutBaseFolders) {
        char base[kPathCapacity];
        // Strictly inside: a path equal to a base does not count, so a base folder itself is never
        // taken for a shortcut.
        if (ShellFolderPath(csidl, base) && IsSameOrAbove(base, path) && lstrcmpiA(base, path) != 0)
            return true;
    }
    return false;
}

bool IsShellFolderOrAbove(const char* folder) {
    for (int csidl : kShortcutBaseFolders) {
        char base[kPathCapacity];
        if (!ShellFolderPath(csidl, base)) continue;
        if (IsSameOrAbove(folder, base)) return true;
        // sizeof kQuickLaunch counts its terminator, so the joined path must fit kPathCapacity;
        // when it does not, only the Quick Launch check is skipped.
        if ((csidl == CSIDL_APPDATA || csidl == CSIDL_COMMON_APPDATA) &&
            lstrlenA(base) + sizeof kQuickLaunch <= kPathCapacity) {
            lstrcatA(base, kQuickLaunch);
            if (IsSameOrAbove(folder, base)) return true;
        }
    }
    return false;
}
