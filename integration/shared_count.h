// Use counts of shared files: how many installed products use a file in a
// shared folder, so that an uninstaller removes it only with its last user.
#pragma once

// Raises the count of the file at `path` in the system's list of shared files
// by one (a file not listed yet gets 1). Reports nothing; the list itself is
// never created.
void IncrementSharedCount(const char* path);
