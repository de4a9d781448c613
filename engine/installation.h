// The installation: the unattended driver, the file loop's step and the work
// that follows the last step.
#pragma once
#include <stdint.h>

// The unattended installation: checks, every file step and the completion,
// without any window. The result is in g_engine.errorState.
void RunInstallation();
// Handles the next file entry. Returns 1 when it should be called again, 0 when
// the installation has ended (errorState says whether it failed).
int InstallStep();
// After the last step (or a failure): places or discards the files that wait
// in temp files and closes the archive.
void CompleteInstallation();
// The clean-up of an installation stopped while its file loop runs, instead
// of CompleteInstallation: the archive is closed (a read under way then
// fails), files waiting in temp files are deleted, installRunning is cleared.
// Files already in place stay. Does not touch errorState.
void CancelInstallation();
// The program is being closed while an installation runs: ends it as
// cancelled (error 15, or the failure already recorded) and cancels it.
// Nothing happens when no installation runs.
void AbandonInstallation();

// A size or sum mismatch of the current file: true to install it anyway (/R,
// or the user says so); false with error 21.
bool AskContinueOnDataError();
// The error code for a failed DecompressEntry (result `code`), with `name` as
// its detail; a write that failed for lack of space is error 20.
int MapDecompressResult(int code, const char* name, bool diskFull);
