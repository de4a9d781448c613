#include "package/decompress_frame.h"

#include <bzlib.h>
#include <zlib.h>

#include "engine/archive_reader.h"
#include "package/chunk_ids.h"
#include "shell/memory.h"

uint16_t LastDecompressionError = 0;

namespace {

enum : uint32_t { kInputStep = 8192 };

uint16_t Detail(uint16_t stage, int code) {
    return static_cast<uint16_t>(stage | (static_cast<unsigned>(code) & 0xFF));
}

struct FrameInput {
    PackageFile file;
    uint32_t remaining;
    uint8_t* buffer;
};

// Fills the input buffer with the next step of compressed bytes.
bool NextInput(FrameInput& in, uint32_t& got) {
    got = in.remaining < kInputStep ? in.remaining : kInputStep;
    if (ReadArchive(&in.file, in.buffer, got) != 0) return false;
    in.remaining -= got;
    return true;
}

int InflateFrame(FrameInput& in, uint8_t* out, uint32_t outSize) {
    z_stream z = {};
    z.zalloc = AllocateZlibItems;
    z.zfree = FreeLibraryItems;
    z.next_out = out;
    z.avail_out = outSize;
    // The stream record's size differs between 32- and 64-bit builds, so the
    // library's own macro supplies it together with the version string.
    int rc = inflateInit(&z);
    if (rc != Z_OK) {
        LastDecompressionError = Detail(kZlibChunkInit, rc);
        return rc == Z_MEM_ERROR ? kDecompressNoMemory : kDecompressBadData;
    }
    int result = kDecompressOk;
    bool ended = false;
    while (!ended && in.remaining > 0) {
        uint32_t got;
        if (!NextInput(in, got)) { result = kDecompressReadError; break; }
        z.next_in = in.buffer;
        z.avail_in = got;
        while (z.avail_in > 0) {
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) { ended = true; break; }
            if (rc != Z_OK) {
                // The window is allocated on the first call that needs it.
                LastDecompressionError = Detail(kZlibChunkDecode, rc);
                result = rc == Z_MEM_ERROR ? kDecompressNoMemory : kDecompressBadData;
                break;
            }
        }
        if (result != kDecompressOk) break;
    }
    if (result == kDecompressOk && (!ended || z.avail_out != 0)) {
        // The stream stopped short of the size the frame announced: the block
        // would hold less than its header claims, so the frame is damaged.
        LastDecompressionError = Detail(kZlibChunkDecode, Z_BUF_ERROR);
        result = kDecompressBadData;
    }
    rc = inflateEnd(&z);
    if (rc != Z_OK && result == kDecompressOk) {
        LastDecompressionError = Detail(kZlibChunkEnd, rc);
        result = kDecompressBadData;
    }
    return result;
}

int UnbzipFrame(FrameInput& in, uint8_t* out, uint32_t outSize) {
    bz_stream b = {};
    b.bzalloc = AllocateBzip2Items;
    b.bzfree = FreeLibraryItems;
    int rc = BZ2_bzDecompressInit(&b, 0, 0);
    if (rc != BZ_OK) {
        LastDecompressionError = Detail(kBzip2ChunkInit, rc);
        return rc == BZ_MEM_ERROR ? kDecompressNoMemory : kDecompressBadData;
    }
    b.next_out = reinterpret_cast<char*>(out);
    b.avail_out = outSize;
    int result = kDecompressOk;
    bool ended = false;
    while (!ended && in.remaining > 0) {
        uint32_t got;
        if (!NextInput(in, got)) { result = kDecompressReadError; break; }
        b.next_in = reinterpret_cast<char*>(in.buffer);
        b.avail_in = got;
        while (b.avail_in > 0) {
            unsigned inBefore = b.avail_in, outBefore = b.avail_out;
            rc = BZ2_bzDecompress(&b);
            if (rc == BZ_STREAM_END) { ended = true; break; }
            if (rc == BZ_OK && b.avail_in == inBefore && b.avail_out == outBefore) {
                // The decoder can make no progress: the block is full and the
                // stream still has data, so it decodes to more than announced.
                rc = BZ_OUTBUFF_FULL;
            }
            if (rc != BZ_OK) {
                LastDecompressionError = Detail(kBzip2ChunkDecode, rc);
                result = kDecompressBadData;
                break;
            }
        }
        if (result != kDecompressOk) break;
    }
    if (result == kDecompressOk && (!ended || b.avail_out != 0)) {
        LastDecompressionError = Detail(kBzip2ChunkDecode, BZ_UNEXPECTED_EOF);
        result = kDecompressBadData;
    }
    rc = BZ2_bzDecompressEnd(&b);
    if (rc != BZ_OK && result == kDecompressOk) {
        LastDecompressionError = Detail(kBzip2ChunkEnd, rc);
        result = kDecompressBadData;
    }
    return result;
}

}  // namespace

int DecompressFrame(PackageFile file, uint8_t* destination, uint32_t uncompressedSize,
                    uint32_t compressedLength) {
    uint8_t method = 0;
    if (compressedLength < 1 || ReadArchive(&file, &method, 1) != 0)
        return kDecompressReadError;
    if (method != kMethodZlib && method != kMethodBzip2) {
        LastDecompressionError = 0;
        return kDecompressBadData;
    }
    FrameInput in = {file, compressedLength - 1, nullptr};
    in.buffer = static_cast<uint8_t*>(AllocateBlock(kInputStep));
    if (!in.buffer) return kDecompressNoMemory;
    int result = method == kMethodZlib ? InflateFrame(in, destination, uncompressedSize)
                                           : UnbzipFrame(in, destination, uncompressedSize);
    FreeBlock(in.buffer);
    if (result == kDecompressOk) LastDecompressionError = 0;
    return result;
}
