// The uninstaller's own file, read whole: its program, then the sections the
// log is read from.
#pragma once
#include <stdint.h>

#include "base/memory.h"
#include "base/run_state.h"

struct OwnFile {
    char path[kPathCapacity];    // the full path of the running program
    char folder[kPathCapacity];  // its folder, without a trailing backslash
    uint8_t* bytes = nullptr;    // an AllocateBlock block, freed with the record
    uint32_t length = 0;
    ~OwnFile() { FreeBlock(bytes); }
};

// Fills `file`. False when the path is unknown or too long, or the file
// cannot be read whole (larger than any log the installer writes, or out of
// memory).
bool ReadOwnFile(OwnFile* file);
