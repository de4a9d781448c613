// What follows the last step of the file loop.
#pragma once

// After the last step (or a failure): places or discards the files that wait
// in temp files, closes the archive and tells the extension library the
// outcome. After a success it also writes the uninstall log into the installed
// uninstaller, creates the shortcuts, registers the uninstaller, applies the
// folder, INI, registry and file-edit changes and runs the stage-1 programs.
// Ends with installRunning cleared.
void CompleteInstallation();
