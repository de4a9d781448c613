// Loading the package's extension library at the start of the run. A library
// that cannot be loaded cannot veto or rewrite what its author meant it to, so
// the package is refused, before anything is installed, rather than run
// without it.
#pragma once

// Loads the library (when the package carries one). False after a refusal,
// which has been shown unless the run is unattended.
bool StartExtensionLibrary();
