// Whether a file can be the stub of a setup program. Only the Kestrel setup
// runtime knows how to find and install the package appended to it; any other
// file (a text file, some other program) would give a "setup program" that
// installs nothing, so it is refused before anything is built or written.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

// "" when `stub` is a Kestrel runtime that will find a package appended after
// it; otherwise what is wrong, as a phrase to follow "the stub" or the stub's
// name ("is not a Windows program: ...").
std::string CheckStub(const Bytes& stub);

// Only the size: "" below kMaxStubSize, else "the stub is N bytes; ...".
std::string CheckStubSize(size_t stubSize);

}  // namespace kpack
