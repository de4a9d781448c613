// Programs and documents of the file list that run at fixed moments of the
// installation: stage 1 when the files are in place, 2 and 3 at the end of the
// run, 4 when the user leaves the run-at-end box checked; and after a restart.
#pragma once

enum LaunchKinds : int { kLaunchAll = 0, kLaunchProgramsOnly = 1, kLaunchDocumentsOnly = 2 };

// `normal` is false on the run that continues after a restart.
void RunLaunchStage(int stage, LaunchKinds kinds, bool normal);
