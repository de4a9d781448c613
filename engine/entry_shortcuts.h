// The shortcuts the current file list asks for: Programs and Start menu,
// Startup, Quick Launch and desktop, for the user or for all users.
#pragma once
#include <stdint.h>

struct UninstallLog;

// Creates every shortcut of the current variant's file list. With a log (the
// installed uninstaller, positioned at its end) each saved link is recorded in
// a shortcuts section so that the uninstaller can remove it and its folders.
void CreateEntryShortcuts(UninstallLog* log);

// Creates one link named `linkName` (a file name, used as it is) to `target`
// in the folder that `element` names (see ShortcutFolder), making the folder
// and its missing parents first. With a log, records the link's folder, the
// name it was saved under and the element's depth. False, with nothing
// recorded, when the folder cannot be had or the link cannot be saved.
bool CreateShortcut(const char* target, const char* element, const char* linkName,
                    const char* arguments, const char* iconFile, uint16_t iconIndex,
                    uint32_t showMode, bool allUsers, UninstallLog* log);

// The icon file of a shortcut as a full path in `buffer` (260 bytes): below
// the setup program's folder for an entry that stays there (`flags` has
// stayInSetupFolder), else below the installation folder. Empty when
// `iconFile` is empty or the path would not fit.
void ShortcutIconPath(char* buffer, const char* iconFile, uint32_t flags);
