// Decompression of one archive member (method byte, then a zlib or bzip2
// stream) into an output, in fixed-size blocks, counting the bytes written and
// their RotateSum on the way.
#pragma once
#include <stdint.h>

#include "package/package_file.h"
#include "package/stream_decoder.h"

// Where the decompressed bytes go: `write` is called with each block in order
// and returns false when the block could not be written whole. `limit` is the
// most the member may produce (the file entry's size): a stream that decodes
// to more is damaged or hostile, and it is stopped before the excess is
// written, so a few kilobytes can never fill a disk.
typedef StreamWriteFn EntryWriteFn;
struct EntryOutput {
    EntryWriteFn write;
    void* sink;
    uint32_t limit;
};

enum DecompressEntryResult : int {
    kEntryOk = kStreamOk,
    kEntryBadData = kStreamBadData,  // unknown method, library error (LastDecompressionError)
    kEntryNoMemory = kStreamNoMemory,
    kEntryReadError = kStreamReadError,
    kEntryWriteError = kStreamWriteError,
};

enum : uint32_t { kEntryInputBlock = kStreamInputBlock, kEntryOutputBlock = kStreamOutputBlock };

// `source` is positioned at the member's method byte; `storedSize` counts that
// byte and the stream (0: the rest of the source file). byteCount and sum may
// be null. A stream that ends before the stored bytes are used up ends the
// member; the caller compares size and sum with the file entry. Output beyond
// `output.limit` is bad data (detail: the library's data error).
int DecompressEntry(const EntryOutput& output, PackageFile* source, uint32_t storedSize,
                    uint32_t* byteCount, uint32_t* sum);
