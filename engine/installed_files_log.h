// The installed-files section of the uninstall log: one record per file (or
// log-only path) of the current file list that this installation left for the
// uninstaller to remove.
#pragma once
#include <stdint.h>

#include "package/file_list.h"

struct UninstallLog;

// What the uninstaller must undo for `entry` besides removing it
// (InstalledFileFlag bits).
uint8_t InstalledFileFlags(const FileEntry* entry);

// Writes the record of g_engine.destinationPath: its folder ("." for the
// installation folder itself, ".\sub\folder" below it, the full folder
// elsewhere), its name and `flags`.
void LogInstalledFile(UninstallLog* log, uint8_t flags);

// Writes the installed-files section at the log's position, over the 8 bytes
// of the end record found there, and leaves the log at its end. A file that
// was found in place and kept is marked kLoggedKept: it was there before.
void LogInstalledFiles(UninstallLog* log);

// Writes the section of the folders this run made that the uninstaller may
// remove when they are empty: the installation folder and those below it,
// and the folders made for shortcuts (the only other folders it makes; a
// folder made for a file in a folder named in full may be shared with
// anything, and stays).
void LogMadeFolders(UninstallLog* log);
