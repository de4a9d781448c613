// Loading the package: finding it, reading and checking every chunk the run
// needs, and releasing it all again.
#pragma once
#include "package/package_file.h"

// Finds, reads and checks the package named by g_runState.packagePath (which
// also becomes the first volume's path).
bool LoadSetupPackage();
// The same over a file already open; it stays open.
bool LoadSetupPackageFrom(PackageFile file);
// Frees every block the loader holds, in a fixed order. Safe after a failed load.
void ReleasePackage();
