// Decoding of a compression frame (method byte, then a zlib or bzip2 stream) into
// a block that is already allocated to its final size.
#pragma once
#include <stdint.h>

#include "package/package_file.h"
#include "package/stream_decoder.h"

enum DecompressResult : int {
    kDecompressOk = kStreamOk,
    kDecompressBadData = kStreamBadData,  // decoding error or unknown method
    kDecompressNoMemory = kStreamNoMemory,
    kDecompressReadError = kStreamReadError,
};

// Detail codes: high byte = where it failed, low byte = the library's return code.
enum DecompressionStage : uint16_t {
    kZlibChunkInit = 0x3000,
    kZlibChunkDecode = 0x3100,
    kZlibChunkEnd = 0x3200,
    kBzip2ChunkInit = 0x4000,
    kBzip2ChunkDecode = 0x4100,
    kBzip2ChunkEnd = 0x4200,
    kZlibEntryInit = 0x1000,
    kZlibEntryDecode = 0x1100,
    kZlibEntryEnd = 0x1200,
    kBzip2EntryInit = 0x2000,
    kBzip2EntryDecode = 0x2100,
    kBzip2EntryEnd = 0x2200,
};

// The detail code of the last failed decompression, 0 after a success.
extern uint16_t LastDecompressionError;

// Reads the method byte and `compressedLength` - 1 stream bytes from `file`,
// decoding into `destination` (capacity `uncompressedSize`). A stream that would
// produce more than the block holds, or ends before filling it, is bad data.
int DecompressFrame(PackageFile file, uint8_t* destination, uint32_t uncompressedSize,
                    uint32_t compressedLength);
