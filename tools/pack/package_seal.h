// Sealing a package with its digest (package/package_digest.h): the chunk
// goes first, holding zeros, and is filled in once every byte after it is
// written, for the whole package or for each volume it is cut into.
#pragma once
#include <stdint.h>

#include <vector>

#include "tools/pack/archive_spool.h"
#include "tools/pack/container_writer.h"

namespace kpack {

// Appends the digest chunk for `files` files, its records zero.
void AppendDigestChunk(Bytes& out, uint32_t files);

// `chunks` (the marker, the digest chunk for one file, the other chunks and
// the end record) followed by `archive`: fills in the digest of every byte
// after the digest chunk.
void SealPackage(Bytes& chunks, ArchiveSpool& archive);

// `prefix` (the padded stub) and `package` (sealed or not, its digest chunk
// first) cut into volumes no larger than `volumeSize` (SplitIntoVolumes),
// with a digest for every volume: the digest chunk grows to one record per
// piece, which may itself take another piece.
std::vector<Bytes> SealedVolumes(const Bytes& prefix, const Bytes& package, uint64_t volumeSize);

}  // namespace kpack
