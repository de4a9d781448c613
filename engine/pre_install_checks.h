// What must hold before the first file is written, and the per-entry decisions
// the file loop relies on.
#pragma once
#include "package/file_list.h"

enum SpaceCheck : int { kNotEnoughSpace = 0x1, kCheckedFileInUse = 0x2 };

// Runs the checks still open, prepares the entries and opens the archive.
// Returns true (installRunning set) when the file loop may start; false with
// errorState set otherwise.
bool BeginInstallation();
// A SpaceCheck bit set; a file in use leaves its path in errorDetail. Also sets
// writeProtectedFound.
int CheckDiskSpaceAndUse();
