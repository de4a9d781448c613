// Where an uninstaller's own program ends in its file. The program is a
// Windows executable; everything after its last section's raw data is the
// section stream that the packer and the installer appended. The headers say
// where that is, so the uninstaller needs no marker and no size baked in.
#pragma once
#include <stdint.h>

// A signed uninstaller ends its program with the signature's certificate
// table; the installer puts the section stream inside that table, after the
// signature blob, where the signature's digest does not reach, and grows the
// table over it. The stream then starts after the blob, rounded to 8 bytes.
//
// Reads the executable headers at the start of `file` (`length` bytes, the
// whole file) and sets `*end` to the first byte after the program's last
// section with raw data. False when the headers are not those of an
// executable, or name data outside the file.
bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end);

// Where the log's digests start counting: 0, the whole file; in a signed
// file, the first byte after the table's entry header, since the installer
// rewrites the table's size (in the headers) and its entry's length with each
// installation it logs, and the signature vouches for the program anyway.
uint32_t LogDigestStart(const uint8_t* file, uint32_t length);
