// The package's extension library: written to a temp file, loaded, called at
// its nine moments (integration/extension_hooks.h) with the install context,
// and freed with its temp file removed at the end of the run.
#pragma once
#include <stdint.h>

enum ExtensionLoadResult : int {
    kExtensionNone = 0,      // the package carries no library
    kExtensionLoaded = 1,    // loaded; hook 1 has been called
    kExtensionDamaged,       // the image is not a complete Windows library
    kExtensionOtherMachine,  // a library for the other processor
    kExtensionNotLoaded,     // it could not be written out or loaded; see systemErrorCode
};

// Loads the package's library, if it carries one, and calls hook 1. The image
// block is freed in every case. Anything but kExtensionNone and kExtensionLoaded
// means the package cannot be run as its author meant: the caller refuses it.
ExtensionLoadResult LoadExtensionLibrary();

// Calls hook 2, frees the library and deletes its temp file (scheduling the
// deletion for the next start of Windows when the file is still held). Safe
// without a library; called once at the end of the run.
void UnloadExtensionLibrary();
