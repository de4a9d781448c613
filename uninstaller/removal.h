// Carrying out an uninstall plan: the logged files and shortcuts, the folders
// the installation made that are left empty, and the product's registration.
#pragma once
#include <stdint.h>

#include "uninstaller/own_file.h"
#include "uninstaller/uninstall_log_reader.h"

struct RemovalOutcome {
    uint32_t removed;    // files and links removed now
    uint32_t atRestart;  // in use: Windows removes them at its next start
    uint32_t failed;     // neither removed nor scheduled, or a path too long to form
    // Files whose flags ask for more than removal (a shared count, a font, a
    // component to unregister), which this uninstaller does not do yet: left
    // in place, untouched, rather than removed half-way.
    uint32_t notSupported;
    // Sections of the log this uninstaller does not read yet (a variant's
    // uninstall data, which may name registry and INI entries to remove).
    uint32_t sectionsNotRead;
    uint32_t registrationsLeft;  // registry entries that could not be removed
};

// Removes what `plan` lists, in its order, then the emptied folders, then the
// registration that names `own`. Nothing the log does not name is removed;
// folders only when empty, and never the shell's own folders. The
// uninstaller's own file is left, with its folder.
void RemoveInstalledProduct(const UninstallPlan& plan, const OwnFile& own, RemovalOutcome* outcome);
