// How the uninstaller removes its own file: a running program cannot delete
// itself, so the installed uninstaller (the original) writes a copy of itself
// into the temp folder and runs it. The copy does the removal, hands its exit
// code back to the original, which ends with it (callers of "/S" still get
// the outcome), and then deletes the original and its folder when empty.
// The copy itself, under a name nobody else uses, goes at the next restart.
#pragma once

#include "uninstaller/own_file.h"
#include "uninstaller/uninstall_switches.h"

// In the original: writes the copy, runs it with `silent` and adding to the
// log at `logPath` ("" for none), and waits for its
// exit code, into `*exitCode` (kUninstallCopyFailed when the copy ended
// without one). False when no copy could be written or started; nothing was
// removed then, and the caller removes in place instead.
bool RunFromTempCopy(const OwnFile& own, bool silent, const char* logPath, int* exitCode);

// In the copy: gives `exitCode` to the original, which then ends.
void ReportToOriginal(const UninstallSwitches& switches, int exitCode);

// In the copy, after ReportToOriginal: waits for the original to end, deletes
// its file, but only when it still holds exactly the bytes of `own` (a path
// given by hand must not make the uninstaller delete some other program),
// then, `withFolder`, its folder when that is empty. True when the original
// is gone.
bool RemoveOriginal(const UninstallSwitches& switches, const OwnFile& own, bool withFolder);

// In the copy: its own file goes at the next restart. Its name is unique to
// this run, so no later installation can be hit by it.
void ScheduleOwnCopyForRestart();
