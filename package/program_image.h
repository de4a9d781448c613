// The first look at a Windows program image (an .exe or .dll as a file holds
// it): the DOS header, and the PE header it points to. The uninstaller program
// must pass it before it is ever written out, an extension library before its
// deeper checks.
#pragma once
#include <stdint.h>

// The offset of the PE signature ("PE\0\0"), found after the DOS header with
// the file header following it whole inside the `length` bytes; 0 when `image`
// does not start with "MZ" or its PE header is missing or cut.
uint32_t PeHeaderOffset(const uint8_t* image, uint32_t length);

// The file offset, within `image`'s first `length` bytes, of the security
// data directory entry in its optional header: the certificate table's file
// offset and size, which a signed program's file ends with. 0 when the
// headers have no such entry.
uint32_t SecurityDirectoryAt(const uint8_t* image, uint32_t length);

// Why a package is refused whose uninstaller chunk, as its flags make it
// (stored or decompressed), is not a program image.
extern const char kUninstallerNotAProgram[];
