#include "engine/decompress_entry.h"

#include <bzlib.h>
#include <zlib.h>

#include "engine/archive_reader.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/rotate_sum.h"
#include "shell/memory.h"

namespace {

uint16_t Detail(uint16_t stage, int code) {
    return static_cast<uint16_t>(stage | (static_cast<unsigned>(code) & 0xFF));
}

struct EntryRun {
    const EntryOutput* output;
    PackageFile* source;
    uint32_t remaining;  // stored bytes not read yet
    uint8_t* input;
    uint8_t* outputBlock;
    uint32_t count;
    uint32_t sum;
};

bool ReadNextBlock(EntryRun& run, uint32_t* got) {
    *got = run.remaining < kEntryInputBlock ? run.remaining : kEntryInputBlock;
    if (ReadArchive(run.source, run.input, *got) != 0) return false;
    run.remaining -= *got;
    return true;
}

// The sum is taken on the block before it is written, so that it covers exactly
// the bytes in output order. A block that would pass the limit is not written
// at all: kEntryBadData.
int Emit(EntryRun& run, uint32_t produced) {
    if (!produced) return kEntryOk;
    if (produced > run.output->limit - run.count) return kEntryBadData;
    run.count += produced;
    run.sum = RotateSum(run.outputBlock, produced, run.sum);
    return run.output->write(run.output->sink, run.outputBlock, produced) ? kEntryOk
                                                                          : kEntryWriteError;
}

int Inflate(EntryRun& run) {
    z_stream z = {};
    z.zalloc = AllocateZlibItems;
    z.zfree = FreeLibraryItems;
    int rc = inflateInit(&z);
    if (rc != Z_OK) {
        LastDecompressionError = Detail(kZlibEntryInit, rc);
        return rc == Z_MEM_ERROR ? kEntryNoMemory : kEntryBadData;
    }
    int result = kEntryOk;
    bool ended = false;
    while (!ended && result == kEntryOk && run.remaining > 0) {
        uint32_t got;
        if (!ReadNextBlock(run, &got)) { result = kEntryReadError; break; }
        z.next_in = run.input;
        z.avail_in = got;
        // A full output block may leave decoded bytes inside the library, so
        // the decoder runs again then even when the input block is used up.
        do {
            z.next_out = run.outputBlock;
            z.avail_out = kEntryOutputBlock;
            rc = inflate(&z, Z_NO_FLUSH);
            uint32_t produced = kEntryOutputBlock - z.avail_out;
            result = Emit(run, produced);
            if (result == kEntryBadData) LastDecompressionError = Detail(kZlibEntryDecode, Z_DATA_ERROR);
            if (result != kEntryOk) break;
            if (rc == Z_STREAM_END) { ended = true; break; }
            if (rc == Z_BUF_ERROR && z.avail_in == 0 && produced == 0) break;  // wants input
            if (rc != Z_OK) {
                // The window is allocated on the first call that needs it: a
                // failure there is lack of memory, not damaged data.
                LastDecompressionError = Detail(kZlibEntryDecode, rc);
                result = rc == Z_MEM_ERROR ? kEntryNoMemory : kEntryBadData;
                break;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
    }
    rc = inflateEnd(&z);
    if (rc != Z_OK && result == kEntryOk) {
        LastDecompressionError = Detail(kZlibEntryEnd, rc);
        result = kEntryBadData;
    }
    return result;
}

int Unbzip(EntryRun& run) {
    bz_stream b = {};
    b.bzalloc = AllocateBzip2Items;
    b.bzfree = FreeLibraryItems;
    int rc = BZ2_bzDecompressInit(&b, 0, 0);
    if (rc != BZ_OK) {
        LastDecompressionError = Detail(kBzip2EntryInit, rc);
        return rc == BZ_MEM_ERROR ? kEntryNoMemory : kEntryBadData;
    }
    int result = kEntryOk;
    bool ended = false;
    while (!ended && result == kEntryOk && run.remaining > 0) {
        uint32_t got;
        if (!ReadNextBlock(run, &got)) { result = kEntryReadError; break; }
        b.next_in = reinterpret_cast<char*>(run.input);
        b.avail_in = got;
        do {
            b.next_out = reinterpret_cast<char*>(run.outputBlock);
            b.avail_out = kEntryOutputBlock;
            const unsigned before = b.avail_in;
            rc = BZ2_bzDecompress(&b);
            uint32_t produced = kEntryOutputBlock - b.avail_out;
            result = Emit(run, produced);
            if (result == kEntryBadData) LastDecompressionError = Detail(kBzip2EntryDecode, BZ_DATA_ERROR);
            if (result != kEntryOk) break;
            if (rc == BZ_STREAM_END) { ended = true; break; }
            if (rc == BZ_OK && produced == 0 && b.avail_in == before) {
                if (before == 0) break;  // wants input
                rc = BZ_DATA_ERROR;      // no progress on input it holds: never loop
            }
            if (rc != BZ_OK) {
                LastDecompressionError = Detail(kBzip2EntryDecode, rc);
                result = rc == BZ_MEM_ERROR ? kEntryNoMemory : kEntryBadData;
                break;
            }
        } while (b.avail_in > 0 || b.avail_out == 0);
    }
    rc = BZ2_bzDecompressEnd(&b);
    if (rc != BZ_OK && result == kEntryOk) {
        LastDecompressionError = Detail(kBzip2EntryEnd, rc);
        result = kEntryBadData;
    }
    return result;
}

}  // namespace

int DecompressEntry(const EntryOutput& output, PackageFile* source, uint32_t storedSize,
                    uint32_t* byteCount, uint32_t* sum) {
    if (byteCount) *byteCount = 0;
    if (sum) *sum = 0;
    uint8_t method = 0;
    if (ReadArchive(source, &method, 1) != 0) return kEntryBadData;
    uint32_t length = storedSize - 1;
    if (storedSize == 0) {
        // A part file holds exactly one member: its stream runs to the end of
        // the file, after the method byte just read.
        uint32_t size = PackageFileSize(*source), at = PackageFilePosition(*source);
        length = size > at ? size - at : 0;
    }
    if (length == 0) {
        LastDecompressionError = 0;
        return kEntryOk;
    }
    if (method != kMethodZlib && method != kMethodBzip2) {
        LastDecompressionError = 0;  // no library was involved
        return kEntryBadData;
    }

    EntryRun run = {&output, source, length, nullptr, nullptr, 0, 0};
    run.input = static_cast<uint8_t*>(AllocateBlock(kEntryInputBlock));
    run.outputBlock = static_cast<uint8_t*>(AllocateBlock(kEntryOutputBlock));
    int result = kEntryNoMemory;
    if (run.input && run.outputBlock) result = method == kMethodZlib ? Inflate(run) : Unbzip(run);
    FreeBlock(run.input);
    FreeBlock(run.outputBlock);
    if (byteCount) *byteCount = run.count;
    if (sum) *sum = run.sum;
    if (result == kEntryOk) LastDecompressionError = 0;
    return result;
}
