// Programs and documents of the file list that run at fixed moments of the
// installation: stage 1 when the files are in place, 2 and 3 at the end of the
// run, 4 when the user leaves the run-at-end box checked (programs) or asks to
// view the documents; and after a restart.
#pragma once

enum LaunchKinds : int { kLaunchAll = 0, kLaunchProgramsOnly = 1, kLaunchDocumentsOnly = 2 };

// Runs the programs and opens the documents of `stage` (1 to 4) among `kinds`,
// in list order. `normal` is false on the run that continues after a
// restart. Entries that must wait for a pending restart, or ran before it,
// are passed over; an entry that asks first runs only on Yes. A program that
// cannot be started or a document that is missing is passed over silently.
void RunLaunchStage(int stage, LaunchKinds kinds, bool normal);
