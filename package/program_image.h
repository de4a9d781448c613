// The headers of a Windows program image (an .exe or .dll as a file holds
// it): the DOS header, the PE header it points to, and the section table that
// says where the program ends in its file.
#pragma once
#include <stdint.h>

// The offset of the PE signature ("PE\0\0"), found after the DOS header with
// the file header following it whole inside the `length` bytes; 0 when `image`
// does not start with "MZ" or its PE header is missing or cut.
// The uninstaller program must pass this before it is ever written out, an
// extension library before its deeper checks.
uint32_t PeHeaderOffset(const uint8_t* image, uint32_t length);

// Reads the executable headers at the start of `file` (`length` bytes, the
// whole file) and sets `*end` to the first byte after the program's last
// section with raw data. False when the headers are not those of an
// executable, or name data outside the file. An installed uninstaller's log
// is the section stream after that end, which the packer and the installer
// appended: the headers say where it starts, so the uninstaller needs no
// marker and no size baked in.
//
// A signed uninstaller ends its program with the signature's certificate
// table; the installer puts the section stream inside that table, after the
// signature blob, where the signature's digest does not reach, and grows the
// table over it. The stream then starts after the blob, rounded to 8 bytes.
bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end);

// The file offset, within `image`'s first `length` bytes, of the security
// data directory entry in its optional header: the certificate table's file
// offset and size, which a signed program's file ends with. 0 when the
// headers have no such entry.
uint32_t SecurityDirectoryAt(const uint8_t* image, uint32_t length);

// Where the log's digests start counting: 0, the whole file; in a signed
// file, the first byte after the table's entry header, since the installer
// rewrites the table's size (in the headers) and its entry's length with each
// installation it logs, and the signature vouches for the program anyway.
uint32_t LogDigestStart(const uint8_t* file, uint32_t length);

// Why a package is refused whose uninstaller chunk, as its flags make it
// (stored or decompressed), is not a program image.
extern const char kUninstallerNotAProgram[];
