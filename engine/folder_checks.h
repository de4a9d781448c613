// Checks of the installation folder, shared by the folder page and the
// pre-install checks.
#pragma once
#include <stdint.h>

enum : int32_t { kFreeSpaceUnknown = -1, kFreeSpaceHuge = -2 };

// Makes the installation folder absolute and checks it: a path with a
// character Windows forbids in names is invalid before anything is asked; a
// missing folder is offered for creation (asked unless silent); the folder, or
// the deepest of its folders that exists, must take a new file. Returns 0, 5
// (invalid), -1 (the user declined) or kErrorSystem, with the system's error
// in g_engine.systemErrorCode (no file can be made there).
// With `createNow` a missing folder is created at once and made the current
// folder; without it (the folder page, where the user may still leave) only
// g_engine.folderToCreate is set, and CreateAgreedFolder creates it when the
// installation starts.
int ValidateFolder(bool createNow);

// Creates the folder the user agreed to have created and makes it the current
// folder; 0, or kErrorInvalidFolder when it cannot be made.
int CreateAgreedFolder();
// True when the package requires no file, or a file matches its pattern.
bool CheckRequiredFile();
// The kilobytes free to the user on the drive of `path`; kFreeSpaceUnknown when
// they cannot be measured, kFreeSpaceHuge from four terabytes on. `clusterKb`
// (optional) receives the cluster size in kilobytes, rounded up (at least 1).
int32_t GetFreeSpaceKb(const char* path, uint32_t* clusterKb);
