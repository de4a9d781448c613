// The uninstaller's own file, read whole: its program, then the sections the
// log is read from.
#pragma once
#include <stdint.h>

#include "base/memory.h"
#include "base/run_state.h"

struct OwnFile {
    // The full path of the uninstaller as installed: the running program's,
    // or, in the copy that runs from the temp folder, the original's. The log's
    // "." and the registration are read against it.
    char path[kPathCapacity];
    char folder[kPathCapacity];  // its folder, without a trailing backslash
    uint8_t* bytes = nullptr;    // an AllocateBlock block, freed with the record
    uint32_t length = 0;
    ~OwnFile() { FreeBlock(bytes); }
};

// Fills `file` from the running program's file, standing for `original`
// (null: for itself). False when a path is unknown or too long, or the file
// cannot be read whole (larger than any log the installer writes, or out of
// memory).
bool ReadOwnFile(OwnFile* file, const char* original);
