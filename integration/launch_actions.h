// Programs and documents of the file list that run at fixed moments (stages 1
// to 4) of the installation or after a restart.
#pragma once

enum LaunchKinds : int { kLaunchAll = 0, kLaunchProgramsOnly = 1, kLaunchDocumentsOnly = 2 };

void RunLaunchActions(int stage, LaunchKinds kinds, bool endOfInstallation);
