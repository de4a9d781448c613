// Points the archive at an entry's stored data, which may lie in a later
// volume or, for a patch's source, an earlier one.
#pragma once
#include <stdint.h>

// True when the archive is there. False with the error set, or without one
// when the installation has been cancelled (at a disk prompt, or by a window
// message handled while a volume was looked for).
bool PositionAtEntryData(uint32_t offset);
