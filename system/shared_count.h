// Use counts of shared files: how many installed products use a file in a
// shared folder, so that an uninstaller removes it only with its last user.
#pragma once

// Raises the count of the file at `path` in the system's list of shared files
// by one (a file not listed yet gets 1). Reports nothing; the list itself is
// never created.
void IncrementSharedCount(const char* path);

enum SharedCountResult {
    kSharedStillUsed,   // the count was above 1 and is one lower now
    kSharedLastUser,    // the count was 1 (or 0): its value is deleted, the file is unused
    kSharedNotCounted,  // no count is listed for the file, or the list cannot be changed
};

// Lowers the count of the file at `path` by one, the step back from
// IncrementSharedCount. At the last user the value goes from the list.
SharedCountResult DecrementSharedCount(const char* path);
