// Writing the setup container: stub, marker, chunk stream, end record, archive.
// The low-level layer of kestrel-pack; tests use it directly to build packages
// with exactly the bytes they need (damaged ones included).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "package/chunk_ids.h"

namespace kpack {

using Bytes = std::vector<uint8_t>;

enum class Method : uint8_t { kStored = 0, kZlib = 1, kBzip2 = 2 };

// A compression stream of `data` with the given method (zlib: an RFC 1950
// stream from libdeflate's strongest encoder, smaller than zlib's own best
// level; bzip2: blocks no larger than the data), without any frame header.
Bytes CompressStream(Method method, const Bytes& data);
// A zlib stream at `level` (0 stores the data in stored blocks, 9 compresses
// hardest); any zlib reader decodes every level the same way.
Bytes ZlibStream(const Bytes& data, int level);

// A chunk body as stored: the plain data, or a compression frame (u32
// uncompressed size, method byte, stream).
Bytes ChunkBody(Method method, const Bytes& data);

// Appends one chunk header (id, flags, size) and its body.
void AppendChunk(Bytes& out, uint16_t id, uint16_t flags, const Bytes& body);
// Appends a chunk whose body is `data` stored with `method` (flags set to match).
void AppendDataChunk(Bytes& out, uint16_t id, Method method, const Bytes& data);
// Appends the end record: header 0x7F7F with size 4, the u32 archive length, the archive.
void AppendEndRecord(Bytes& out, const Bytes& archive);
// The end record without the archive, for an archive written after it from elsewhere.
void AppendEndRecordHeader(Bytes& out, uint64_t archiveLength);
// The marker bytes.
void AppendMarker(Bytes& out);

// The stub padded with zero bytes so that the marker starts at `markerOffset` or
// later (kMarkerFirstOffset is the lowest offset the runtime accepts). A standalone package
// file (for the runtime's /S switch) is an empty stub padded this way.
Bytes PaddedStub(const Bytes& stub, uint32_t markerOffset = kMarkerFirstOffset);

}  // namespace kpack
