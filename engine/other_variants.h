// The package's other variants, when an installation replaces them.
#pragma once

// Runs the installed uninstallers of the package's other variants with /X,
// and deletes each one (and its folder, when left empty) that says its
// variant is gone. One that refused or left part of its variant is kept, and
// the installation goes on.
void UninstallOtherVariants();
