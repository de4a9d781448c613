// Writing an output file so that it is either complete or absent: the bytes go
// to a temp file in the same folder, which is renamed over the output only when
// everything was written. On failure the temp file is removed.
#pragma once
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

void WriteFileAtomically(const std::string& path, const Bytes& data);

// Reads a whole file; throws PackError with `what` naming it in the message.
Bytes ReadWholeFile(const std::string& path, const std::string& what);

}  // namespace kpack
