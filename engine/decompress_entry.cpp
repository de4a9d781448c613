/*
 * Reads a member's method byte, works out how many stream bytes follow it, then lets DecodeStream
 * write the output and report its byte count and sum.
 */
#include "engine/decompress_entry.h"

#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/stream_decoder.h"

int DecompressEntry(const EntryOutput& output, PackageFile* source, uint32_t storedSize,
                    uint32_t* byteCount, uint32_t* sum) {
    // Both outputs are cleared first, so a failed method-byte read still leaves them defined.
    if (byteCount) *byteCount = 0;
    if (sum) *sum = 0;
    uint8_t method = 0;
    if (ReadArchive(source, &method, 1) != 0) return kEntryBadData;
    // storedSize counts the method byte: a stored size of 1 gives length 0 and an empty member;
    // when it is 0 the wrapped value is replaced just below.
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
    StreamOutput stream = {};
    stream.write = output.write;
    stream.sink = output.sink;
    stream.limit = output.limit;
    // Any method byte other than zlib's takes the bzip2 detail base.
    stream.detailBase = method == kMethodZlib ? kZlibEntryInit : kBzip2EntryInit;
    stream.wantSum = true;
    const int result = DecodeStream(method, source, length, &stream);
    if (byteCount) *byteCount = stream.count;
    if (sum) *sum = stream.sum;
    return result;
}
