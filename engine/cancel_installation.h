// Ending an installation while its file loop runs.
#pragma once

// The clean-up of an installation stopped while its file loop runs, instead
// of CompleteInstallation: the archive is closed (a read under way then
// fails), files waiting in temp files are deleted, installRunning is cleared.
// Files already in place stay. Does not touch errorState.
void CancelInstallation();
// The program is being closed while an installation runs: ends it as
// cancelled (error 15, or the failure already recorded) and cancels it.
// Nothing happens when no installation runs.
void AbandonInstallation();
