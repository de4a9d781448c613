// The shortcuts the current file list asks for: Programs and Start menu,
// Startup, Quick Launch and desktop, for the user or for all users.
#pragma once

struct UninstallLog;

// Creates every shortcut of the current variant's file list. With a log (the
// installed uninstaller, positioned at its end) each saved link is recorded in
// a shortcuts section so that the uninstaller can remove it and its folders.
void CreateEntryShortcuts(UninstallLog* log);
