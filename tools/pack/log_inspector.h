// A readable dump of an installed uninstaller's log: the sections after its
// program, and what the uninstaller would remove, in its order, read with the
// uninstaller's own reader, so that the dump and the uninstaller agree on what
// is damaged.
#pragma once
#include <stdint.h>

#include <iosfwd>

namespace kpack {

// True when `file` (`length` bytes) is a program followed by data: an
// installed uninstaller, when it is not a setup program.
bool HasDataAfterProgram(const uint8_t* file, uint32_t length);

// Returns 0 when the log is complete and sound, 1 otherwise (with the reason).
int InspectUninstallerLog(const uint8_t* file, uint32_t length, std::ostream& out);

}  // namespace kpack
