// The paths that the records of an uninstall log stand for. A file's folder is
// logged relative to the installation folder ("." or ".\sub\folder"), which
// is the folder the uninstaller itself lies in, so that the log stays right
// wherever that folder was chosen; other folders are logged in full.
#pragma once
#include <stdint.h>

#include "package/uninstall_log_reader.h"

// The full path of the folder `logged` names, into `out` (`capacity` bytes):
// `ownFolder` (the uninstaller's folder, no trailing backslash) for ".",
// `ownFolder` and the rest for ".\...", `logged` itself otherwise. False when
// it does not fit; `out` is then empty.
bool LoggedFolderPath(char* out, uint32_t capacity, const char* ownFolder, const LogText& logged);

// The full path of an item: its folder, a backslash and its name.
bool LoggedItemPath(char* out, uint32_t capacity, const char* ownFolder, const RemovalItem& item);

// What a person is shown of `item` while it is removed, into `out`
// (`capacity` bytes): a file's or link's full path; a registry item as
// "HKLM\key" with "\name" for a value; an INI entry as "file [section] key".
// False when it does not fit; `out` is then empty.
bool DescribeRemovalItem(char* out, uint32_t capacity, const char* ownFolder,
                         const RemovalItem& item);

// True when `logged` is the uninstaller's own folder or one below it: only
// those folders were made by the installation and may be removed when empty.
bool IsBelowOwnFolder(const LogText& logged);

// Cuts `path` at its last backslash, leaving its parent folder. False when it
// has none.
bool CutToParent(char* path);

// True when `folder` is `base` or a folder above it, letter case ignored. The
// folders of the shell's menus and the desktop, and those above them, are never
// removed, even empty: a log names only the folders it made below them.
bool IsSameOrAbove(const char* folder, const char* base);
