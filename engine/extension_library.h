// The package's extension library: written to a temp file, loaded, called at
// its nine moments (integration/extension_hooks.h) with the install context,
// and freed with its temp file removed at the end of the run.
#pragma once
#include <stdint.h>

enum PluginLoadResult : int {
    kPluginNone = 0,      // the package carries no library
    kPluginLoaded = 1,    // loaded; hook 1 has been called
    kPluginDamaged,       // the image is not a complete Windows library
    kPluginOtherMachine,  // a library for the other processor
    kPluginNotLoaded,     // it could not be written out or loaded; see systemErrorCode
};

// Loads the package's library, if it carries one, and calls hook 1. The image
// block is freed in every case. Anything but kPluginNone and kPluginLoaded
// means the package cannot be run as its author meant: the caller refuses it.
PluginLoadResult LoadPlugin();

// Calls hook 2, frees the library and deletes its temp file (scheduling the
// deletion for the next start of Windows when the file is still held). Safe
// without a library; called once at the end of the run.
void UnloadPlugin();
