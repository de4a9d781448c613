// Services that step outside the running process: a temp copy of the installer
// started now or after the next restart, and file operations done at restart.
#pragma once

// True when the current variant has an entry to run after the restart.
bool HasActionsAfterRestart();
// Copies the installer without its archive to the temp folder and starts it
// (from removable media) or registers it to run after the restart.
bool RelaunchFromTemp(int showCommand, bool afterRestart);
// At the next start of Windows, `source` replaces `destination`, or is deleted
// when `destination` is null.
bool ScheduleAtRestart(const char* destination, const char* source);
