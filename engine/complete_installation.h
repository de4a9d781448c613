// What follows the last step of the file loop.
#pragma once

// After the last step (or a failure): places or discards the files that wait
// in temp files and closes the archive.
void CompleteInstallation();
