#include "tools/pack/container_writer.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "base/byte_order.h"
#include "package/chunk_ids.h"

namespace kpack {

namespace {}  // namespace

Bytes ZlibStream(const Bytes& data, int level) {
    uLongf capacity = compressBound(static_cast<uLong>(data.size()));
    Bytes out(capacity);
    int rc = compress2(out.data(), &capacity, data.data(), static_cast<uLong>(data.size()), level);
    if (rc != Z_OK)
        throw std::runtime_error("zlib compression failed (code " + std::to_string(rc) + ")");
    out.resize(capacity);
    return out;
}

namespace {

// libdeflate's strongest level: its optimal parsing finds several percent
// smaller DEFLATE streams than zlib's best level, in the same zlib format.
const int kDeflateLevel = 12;

struct DeflateCompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using DeflateCompressor = std::unique_ptr<libdeflate_compressor, DeflateCompressorFree>;

Bytes DeflateZlibStream(const Bytes& data) {
    // A compressor of its own for each stream: nothing carries over from one
    // member to the next, whichever thread compresses it.
    DeflateCompressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor) throw std::runtime_error("out of memory for the DEFLATE compressor");
    Bytes out(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
    size_t length = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(),
                                             out.data(), out.size());
    if (length == 0) throw std::runtime_error("DEFLATE compression failed");
    out.resize(length);
    return out;
}

const size_t kBzip2BlockUnit = 100000;  // bzip2's block sizes are 1 to 9 of these

Bytes Bzip2Stream(const Bytes& data) {
    // bzip2's documented worst case: 1% larger plus 600 bytes.
    size_t bound = data.size() + data.size() / 100 + 601;
    if (bound > 0xFFFFFFFFu) throw std::runtime_error("file too large for bzip2 compression");
    Bytes out(bound);
    unsigned int length = static_cast<unsigned int>(bound);
    // bzip2 refuses a null source even for zero bytes, which an empty vector may give.
    char empty = 0;
    char* source =
        data.empty() ? &empty : const_cast<char*>(reinterpret_cast<const char*>(data.data()));
    // The block size is also what the reader must allocate to decode (four
    // bytes per byte of block): a block no larger than the data compresses
    // the same and lets a small file decode in a fraction of the memory.
    const size_t blocks = (data.size() + kBzip2BlockUnit - 1) / kBzip2BlockUnit;
    const int blockSize = blocks < 1 ? 1 : blocks > 9 ? 9 : static_cast<int>(blocks);
    int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length, source,
                                      static_cast<unsigned int>(data.size()), blockSize, 0, 0);
    if (rc != BZ_OK)
        throw std::runtime_error("bzip2 compression failed (code " + std::to_string(rc) + ")");
    out.resize(length);
    return out;
}

}  // namespace

Bytes CompressStream(Method method, const Bytes& data) {
    switch (method) {
    case Method::kZlib: return DeflateZlibStream(data);
    case Method::kBzip2: return Bzip2Stream(data);
    case Method::kStored: return data;
    }
    throw std::logic_error("unknown compression method");
}

Bytes ChunkBody(Method method, const Bytes& data) {
    if (method == Method::kStored) return data;
    if (data.size() > 0xFFFFFFFFu) throw std::runtime_error("chunk too large");
    Bytes stream = CompressStream(method, data);
    Bytes body(5);
    WriteU32(body.data(), static_cast<uint32_t>(data.size()));
    body[4] = static_cast<uint8_t>(method);
    body.insert(body.end(), stream.begin(), stream.end());
    return body;
}

void AppendChunk(Bytes& out, uint16_t id, uint16_t flags, const Bytes& body) {
    if (body.size() > 0xFFFFFFFFu) throw std::runtime_error("chunk too large");
    uint8_t header[kChunkHeaderSize];
    WriteU16(header, id);
    WriteU16(header + 2, flags);
    WriteU32(header + 4, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), header, header + sizeof header);
    out.insert(out.end(), body.begin(), body.end());
}

void AppendDataChunk(Bytes& out, uint16_t id, Method method, const Bytes& data) {
    uint16_t flags = method == Method::kStored ? 0 : kChunkFlagCompressed;
    AppendChunk(out, id, flags, ChunkBody(method, data));
}

void AppendEndRecordHeader(Bytes& out, uint64_t archiveLength) {
    if (archiveLength > 0xFFFFFFFFu) throw std::runtime_error("archive larger than 4 GiB");
    Bytes length(4);
    WriteU32(length.data(), static_cast<uint32_t>(archiveLength));
    AppendChunk(out, kChunkEnd, 0, length);
}

void AppendEndRecord(Bytes& out, const Bytes& archive) {
    AppendEndRecordHeader(out, archive.size());
    out.insert(out.end(), archive.begin(), archive.end());
}

void AppendMarker(Bytes& out) {
    out.insert(out.end(), kPackageMarker, kPackageMarker + kMarkerLength);
}

Bytes PaddedStub(const Bytes& stub, uint32_t markerOffset) {
    Bytes out = stub;
    if (out.size() < markerOffset) out.resize(markerOffset, 0);
    return out;
}

}  // namespace kpack
