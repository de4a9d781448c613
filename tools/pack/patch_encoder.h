// Building a patch entry's data from the old and the new version of a file:
// a greedy matcher finds runs of the new file in the old one, the commands
// copy them and take everything else from the literal block. Each block is
// stored compressed with zlib when that makes it smaller.
#pragma once
#include <stdint.h>

#include "tools/pack/container_writer.h"

namespace kpack {

// The two blocks' contents before they are stored.
struct PatchBlocksPlain {
    Bytes commands;
    Bytes literals;
};

PatchBlocksPlain EncodePatchBlocks(const Bytes& oldFile, const Bytes& newFile);

// A block as stored: flags, length, (compressed size,) contents.
Bytes StoredPatchBlock(const Bytes& contents);

// The whole stored patch: the command block, then the literal block.
Bytes BuildPatchData(const Bytes& oldFile, const Bytes& newFile);

// Appends the shortest encoding of a copy's position delta. Throws
// std::invalid_argument for a delta beyond the signed 32-bit form.
void AppendPositionDelta(Bytes& commands, int64_t delta);

}  // namespace kpack
