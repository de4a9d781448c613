// Checks of the installation folder, shared by the folder page and the
// pre-install checks.
#pragma once
#include <stdint.h>

enum : int32_t { kFreeSpaceUnknown = -1, kFreeSpaceHuge = -2 };

// Makes the installation folder absolute and creates it when missing (asking
// first unless silent). Returns 0, 5 (invalid or not creatable) or -1 (the user
// declined). On success the folder ends with a backslash and is the current
// folder.
int ValidateFolder();
// True when the package requires no file, or a file matches its pattern.
bool CheckRequiredFile();
// The kilobytes free to the user on the drive of `path`; kFreeSpaceUnknown when
// they cannot be measured, kFreeSpaceHuge from four terabytes on. `clusterKb`
// (optional) receives the cluster size in kilobytes, rounded up (at least 1).
int32_t GetFreeSpaceKb(const char* path, uint32_t* clusterKb);
