// Where an uninstaller's own program ends in its file. The program is a
// Windows executable; everything after its last section's raw data is the
// section stream that the packer and the installer appended. The headers say
// where that is, so the uninstaller needs no marker and no size baked in.
#pragma once
#include <stdint.h>

// Reads the executable headers at the start of `file` (`length` bytes, the
// whole file) and sets `*end` to the first byte after the program's last
// section with raw data. False when the headers are not those of an
// executable, or name data outside the file.
bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end);
