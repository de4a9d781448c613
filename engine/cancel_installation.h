// Ending an installation while its file loop runs. The user's wish to stop is
// only recorded where it is noticed (RequestCancel, from the user interface);
// the step that owns the installation honours it at its next check, so the
// clean-up never runs under a read that is still under way.
#pragma once

// Records a cancel request for the installation that runs, or for the check
// of the package before it (nothing when neither runs);
// g_runState.cancelRequested says so from then on.
void RequestCancel();
// When a cancel has been requested (CancelRequested: the user interface is
// asked as well) and the installation still runs, ends it as cancelled
// (AbandonInstallation). True when a cancel has been requested, so that the
// caller stops.
bool HonourCancelRequest();
// True when the installation no longer runs or a cancel has been requested: a
// read or step that failed then reports no error of its own.
bool InstallationStopped();
// The clean-up of an installation stopped while its file loop runs, instead
// of CompleteInstallation: the archive is closed, files waiting in temp files
// are deleted, installRunning is cleared. Files already in place stay. Does
// not touch errorState.
void CancelInstallation();
// The installation that runs is being left (cancelled, or the program is being
// closed): ends it as cancelled (error 15, or the failure already recorded),
// marks the run abandoned and cancels it. Nothing happens when no installation
// runs, so a second call does nothing.
void AbandonInstallation();
