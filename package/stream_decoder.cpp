#include "package/stream_decoder.h"

#include <bzlib.h>
#include <zlib.h>

#include "base/memory.h"
#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/rotate_sum.h"

namespace {

enum : uint16_t { kDecodeStage = 0x100, kEndStage = 0x200 };

uint16_t Detail(uint16_t stage, int code) {
    return static_cast<uint16_t>(stage | (static_cast<unsigned>(code) & 0xFF));
}

struct Run {
    PackageFile* source;
    const uint8_t* memory;  // the stream bytes not read yet when they are in memory, else null
    uint32_t remaining;     // stream bytes not read yet
    uint8_t* input;         // the block read from `source`
    uint8_t* buffer;        // the pass-through block, or null in place
    StreamOutput* out;
};

// The next block of stream bytes and its length, or null when it cannot be
// read. Bytes in memory are used where they lie.
uint8_t* NextBlock(Run& run, uint32_t* got) {
    *got = run.remaining < kStreamInputBlock ? run.remaining : kStreamInputBlock;
    uint8_t* block = run.input;
    if (run.memory) {
        block = const_cast<uint8_t*>(run.memory);
        run.memory += *got;
    } else if (ReadArchive(run.source, block, *got) != 0) {
        return nullptr;
    }
    run.remaining -= *got;
    return block;
}

// Where the decoder writes next, and how much room there is.
uint8_t* Window(const Run& run, uint32_t* room) {
    StreamOutput& o = *run.out;
    if (o.inPlace) {
        *room = o.limit - o.count;
        return o.block + o.count;
    }
    *room = kStreamOutputBlock;
    return run.buffer;
}

// Takes `produced` bytes from the window. A pass-through block that would go
// past the limit is not written at all.
int Take(Run& run, const uint8_t* window, uint32_t produced) {
    StreamOutput& o = *run.out;
    if (!produced) return kStreamOk;
    if (produced > o.limit - o.count) return kStreamBadData;
    // The sum is taken before the block is written, over exactly the bytes in
    // output order.
    if (o.wantSum) o.sum = RotateSum(window, produced, o.sum);
    o.count += produced;
    if (o.inPlace) return kStreamOk;
    return o.write(o.sink, window, produced) ? kStreamOk : kStreamWriteError;
}

int Inflate(Run& run) {
    StreamOutput& o = *run.out;
    z_stream z = {};
    z.zalloc = AllocateZlibItems;
    z.zfree = FreeLibraryItems;
    // The stream record's size differs between 32- and 64-bit builds, so the
    // library's own macro supplies it together with the version string.
    int rc = inflateInit(&z);
    if (rc != Z_OK) {
        LastDecompressionError = Detail(o.detailBase, rc);
        return rc == Z_MEM_ERROR ? kStreamNoMemory : kStreamBadData;
    }
    int result = kStreamOk;
    bool ended = false;
    while (!ended && result == kStreamOk && run.remaining > 0) {
        uint32_t got;
        uint8_t* block = NextBlock(run, &got);
        if (!block) {
            result = kStreamReadError;
            break;
        }
        z.next_in = block;
        z.avail_in = got;
        // A full output window may leave decoded bytes inside the library,
        // so the decoder runs again then even when the input is used up.
        do {
            uint32_t room;
            uint8_t* window = Window(run, &room);
            z.next_out = window;
            z.avail_out = room;
            rc = inflate(&z, Z_NO_FLUSH);
            result = Take(run, window, room - z.avail_out);
            if (result == kStreamBadData)
                LastDecompressionError = Detail(o.detailBase + kDecodeStage, Z_DATA_ERROR);
            if (result != kStreamOk) break;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            // No progress is possible without input: the next block follows.
            if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
            if (rc != Z_OK) {
                // The window is allocated on the first call that needs it: a
                // failure there is lack of memory, not damaged data. A full
                // block in place with input left is a stream longer than
                // announced (the library's buffer error).
                LastDecompressionError = Detail(o.detailBase + kDecodeStage, rc);
                result = rc == Z_MEM_ERROR ? kStreamNoMemory : kStreamBadData;
                break;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    if (result == kStreamOk && o.inPlace && (!ended || o.count != o.limit)) {
        // The stream stopped short of the size announced: the block would hold
        // less than its header claims.
        LastDecompressionError = Detail(o.detailBase + kDecodeStage, Z_BUF_ERROR);
        result = kStreamBadData;
    }
    rc = inflateEnd(&z);
    if (rc != Z_OK && result == kStreamOk) {
        LastDecompressionError = Detail(o.detailBase + kEndStage, rc);
        result = kStreamBadData;
    }
    return result;
}

int Unbzip(Run& run) {
    StreamOutput& o = *run.out;
    bz_stream b = {};
    b.bzalloc = AllocateBzip2Items;
    b.bzfree = FreeLibraryItems;
    int rc = BZ2_bzDecompressInit(&b, 0, 0);
    if (rc != BZ_OK) {
        LastDecompressionError = Detail(o.detailBase, rc);
        return rc == BZ_MEM_ERROR ? kStreamNoMemory : kStreamBadData;
    }
    int result = kStreamOk;
    bool ended = false;
    while (!ended && result == kStreamOk && run.remaining > 0) {
        uint32_t got;
        uint8_t* block = NextBlock(run, &got);
        if (!block) {
            result = kStreamReadError;
            break;
        }
        b.next_in = reinterpret_cast<char*>(block);
        b.avail_in = got;
        do {
            uint32_t room;
            uint8_t* window = Window(run, &room);
            b.next_out = reinterpret_cast<char*>(window);
            b.avail_out = room;
            const unsigned inBefore = b.avail_in;
            rc = BZ2_bzDecompress(&b);
            const uint32_t produced = room - b.avail_out;
            result = Take(run, window, produced);
            if (result == kStreamBadData)
                LastDecompressionError = Detail(o.detailBase + kDecodeStage, BZ_DATA_ERROR);
            if (result != kStreamOk) break;
            if (rc == BZ_STREAM_END) {
                ended = true;
                break;
            }
            if (rc == BZ_OK && produced == 0 && b.avail_in == inBefore) {
                if (inBefore == 0) break;  // wants input
                // No progress on input it holds: the block in place is full
                // and the stream goes on (longer than announced), or the data
                // is bad. Never loop.
                rc = room == 0 ? BZ_OUTBUFF_FULL : BZ_DATA_ERROR;
            }
            if (rc != BZ_OK) {
                LastDecompressionError = Detail(o.detailBase + kDecodeStage, rc);
                result = rc == BZ_MEM_ERROR ? kStreamNoMemory : kStreamBadData;
                break;
            }
        } while (b.avail_in > 0 || b.avail_out == 0);
    }
    if (result == kStreamOk && o.inPlace && (!ended || o.count != o.limit)) {
        LastDecompressionError = Detail(o.detailBase + kDecodeStage, BZ_UNEXPECTED_EOF);
        result = kStreamBadData;
    }
    rc = BZ2_bzDecompressEnd(&b);
    if (rc != BZ_OK && result == kStreamOk) {
        LastDecompressionError = Detail(o.detailBase + kEndStage, rc);
        result = kStreamBadData;
    }
    return result;
}

int Decode(uint8_t method, Run& run) {
    StreamOutput* output = run.out;
    output->count = 0;
    output->sum = 0;
    if (method != kMethodZlib && method != kMethodBzip2) {
        LastDecompressionError = 0;  // no library was involved
        return kStreamBadData;
    }
    if (!run.memory) run.input = static_cast<uint8_t*>(AllocateBlock(kStreamInputBlock));
    if (!output->inPlace) run.buffer = static_cast<uint8_t*>(AllocateBlock(kStreamOutputBlock));
    int result = kStreamNoMemory;
    if ((run.memory || run.input) && (output->inPlace || run.buffer))
        result = method == kMethodZlib ? Inflate(run) : Unbzip(run);
    FreeBlock(run.input);
    FreeBlock(run.buffer);
    if (result == kStreamOk) LastDecompressionError = 0;
    return result;
}

}  // namespace

int DecodeStream(uint8_t method, PackageFile* source, uint32_t length, StreamOutput* output) {
    Run run = {source, nullptr, length, nullptr, nullptr, output};
    return Decode(method, run);
}

int DecodeStreamInMemory(uint8_t method, const uint8_t* stream, uint32_t length,
                         StreamOutput* output) {
    // A stream of no bytes reads nothing, like one from a file.
    static const uint8_t kNone = 0;
    Run run = {nullptr, length ? stream : &kNone, length, nullptr, nullptr, output};
    return Decode(method, run);
}
