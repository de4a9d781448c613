// Where a shortcut's folder element points on this machine: the Programs menu,
// the Start menu, Startup, Quick Launch or the desktop, of the user or of all
// users, and a sub-folder below it.
#pragma once
#include <stdint.h>

// Resolves `element`: "#Start Menu#" or "#Desktop#" followed by an optional
// backslash and sub-folders, exactly "#Startup#" or "#QuickLaunch#", or else
// a sub-folder of the Programs menu (empty for the menu itself); tokens are
// matched without regard to case. With `allUsers` on the NT family the
// all-users folders are used. Writes the folder (no trailing backslash) into
// `folder` (260 bytes) and the number of levels below the first sub-folder
// into *depth (0 without sub-folder). False when the base folder is not
// available here, the sub-folder would leave its base folder (a '..' part, a
// drive, an empty part) or the result does not fit in a path.
bool ShortcutFolder(const char* element, bool allUsers, char* folder, uint8_t* depth);
