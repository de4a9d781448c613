// What kestrel-uninstall's exit code says, for an installer or a script that
// ran it with /S or /X (the runtime reads it after /X).
#pragma once

enum UninstallExitCode : int {
    kUninstallDone = 0,        // everything the log names is gone
    kUninstallLogRefused = 1,  // a damaged, changed or unfinished log: nothing was removed
    kUninstallNoOwnFile = 2,   // the uninstaller could not read its own file: nothing was removed
    kUninstallItemsLeft = 3,   // removal ran, but some logged items are still there
    kUninstallRestartNeeded = 4,  // removal ran; files in use go at the next restart
    kUninstallCancelled = 5,      // the user said no: nothing was removed
    kUninstallBadSwitch = 6,      // a command-line word this uninstaller does not know
    // The copy that removes from the temp folder ended without telling its
    // outcome (killed, crashed): the removal may have stopped part-way.
    kUninstallCopyFailed = 7,
};
