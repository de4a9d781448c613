// The one decompression loop: a zlib or bzip2 stream read in 8,192-byte input
// steps and decoded either straight into a block of its final size (chunks of
// the package) or through a 12,288-byte block handed to a writer (archive
// members written to files). Both uses share every rule: how a stream ends,
// what counts as damage, what the detail code of a failure is.
#pragma once
#include <stdint.h>

#include "package/package_file.h"

enum StreamResult : int {
    kStreamOk = 0,
    kStreamBadData = 1,  // decoding error, unknown method, too much or too little output
    kStreamNoMemory = 2,
    kStreamReadError = 3,
    kStreamWriteError = 4,
};

enum : uint32_t { kStreamInputBlock = 8192, kStreamOutputBlock = 0x3000 };

// Called with each decoded block in order; false when it could not be
// written whole.
typedef bool (*StreamWriteFn)(void* sink, const void* data, uint32_t length);

struct StreamOutput {
    // In place: the decoded bytes go straight into `block` (`limit` bytes),
    // and the stream must fill it exactly. Otherwise they pass through a
    // block of kStreamOutputBlock bytes to `write`, and the stream may end
    // early (the caller compares the count with what it expects).
    uint8_t* block;
    bool inPlace;
    StreamWriteFn write;
    void* sink;
    // The most the stream may produce; a stream that decodes to more is
    // damaged or hostile, and it is stopped before the excess is written.
    uint32_t limit;
    // The high byte of LastDecompressionError for a failure at
    // initialisation; decoding adds 0x100, the end 0x200.
    uint16_t detailBase;
    // Results: bytes produced, and their RotateSum when wanted.
    bool wantSum;
    uint32_t count;
    uint32_t sum;
};

// Decodes `length` stream bytes read from `source` with `method` (1 zlib,
// 2 bzip2). A stream whose end comes before its stored bytes are used up
// ends the decoding. Sets LastDecompressionError (0 after a success).
int DecodeStream(uint8_t method, PackageFile* source, uint32_t length, StreamOutput* output);

// The same over `length` stream bytes already in memory: kestrel-pack's
// inspector reads a member that spans volume files itself, and decodes it by
// the installer's rules.
int DecodeStreamInMemory(uint8_t method, const uint8_t* stream, uint32_t length,
                         StreamOutput* output);
