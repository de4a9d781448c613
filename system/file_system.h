// File-system helpers shared by the whole runtime.
#pragma once

#include <stdint.h>

#include "base/paths.h"  // the text operations on paths

// 0 when the file does not exist (or is a folder) or can be opened for reading
// and writing with read sharing only; 1 when it exists and cannot be. A read-only file is tested
// with its attribute cleared for the moment; when that fails it counts as in use.
int IsFileInUse(const char* path);

// Makes `path` (260 bytes) a full path, taken from the current folder. False,
// with `path` as it was, when the full path does not fit.
bool MakeFullPath(char* path);

// True when `path` exists and can be opened for reading.
bool CanOpenForReading(const char* path);

// True when `path` names a folder that exists.
bool IsExistingFolder(const char* path);

// Cuts `path` back to its deepest part that exists, a folder or a file (a
// drive's root keeps its backslash), and returns that part's attributes;
// INVALID_FILE_ATTRIBUTES, with `path` cut to its root, when not even the
// root answers (a drive without a disk, a share that is not there).
uint32_t CutToExistingPart(char* path);

// Creates every missing folder along `path` up to its last backslash (the text
// after it is ignored), starting after the drive root or the share of a network
// path. Stops at the first folder that cannot be created and returns false.
// The current folder stays where it was.
bool CreateFolderPath(const char* path);

// The folders CreateFolderPath made in this run (not those it found), in the
// order made, each with its terminator, back to back: the installation logs
// the ones it made so that its uninstaller removes those and no others. When
// the list cannot grow, `lost` is set and later folders are not listed: a
// folder left behind is harmless, one removed that was not made is not.
struct MadeFolders {
    char* text;  // an AllocateBlock block
    uint32_t length, capacity;
    bool lost;
};
extern MadeFolders g_madeFolders;

// Frees the list and starts it afresh (at the runtime's end).
void ForgetMadeFolders();

// Adds the read-only attribute to the file at `path`, if it exists.
void AddReadOnlyAttribute(const char* path);
