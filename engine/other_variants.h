// The package's other variants, when an installation replaces them.
#pragma once

// Runs the installed uninstallers of the package's other variants with /X.
void UninstallOtherVariants();
