// The stored form of a patch entry's data, shared by the runtime's decoder and
// kestrel-pack's encoder: two blocks (commands, then literal bytes), each with
// a small header, and the byte codes of the commands and of the position
// deltas that say where in the old file a copy starts.
#pragma once
#include <stdint.h>

// The first byte of a block.
enum PatchBlockFlag : uint8_t {
    kPatchBlockCompressed = 0x1,      // contents are a compression frame (method byte, stream)
    kPatchBlockLength32 = 0x2,        // the length field is u32, else u16
    kPatchBlockCompressedSize32 = 0x4 // the compressed-size field is u32, else u16
};

// Command bytes. A literal-only command holds (count - 1) in its low five
// bits; a literal-and-copy command holds the literal count (1 to 3) in bits
// 6-5 and (copy length - 2) in the low five bits; a short copy is
// (length - 1); 0 announces a u16 holding (length - 129).
enum : uint8_t {
    kPatchLiteralCommand = 0x80,
    kPatchLiteralCountMask = 0x60,
    kPatchLiteralCountShift = 5,
    kPatchLowBitsMask = 0x1F,
    kPatchLongCopyCommand = 0x00,
};

enum : uint32_t {
    kPatchMaxLiteralRun = 32,       // literal-only command
    kPatchMaxLiteralBeforeCopy = 3,  // literal-and-copy command
    kPatchMinCopy = 2,
    kPatchMaxShortCopy = 128,        // one command byte
    kPatchMaxPairedCopy = 33,        // after 1 to 3 literal bytes
    kPatchLongCopyBase = 129,        // u16 form: 129 + the u16
    kPatchMaxCopy = 129 + 0xFFFF,    // 65664: the longest copy, and the copy buffer's size
    kPatchOutputBuffer = 32768,      // the runtime writes the rebuilt file in these steps
    // Every command brings at least one byte and takes at most four command
    // bytes per byte it brings (a 2-byte copy with the 7-byte delta): a longer
    // command block is damage.
    kPatchMaxCommandBytesPerByte = 4,
};

// Position deltas. One byte 10xxxxxx: six bits, -32 to 31. Two bytes
// 0xxxxxxx x: fifteen bits, moved away from zero by 32. Three bytes 11xxxxxx
// x x: twenty-two bits moved away from zero by 16416, where the value
// 0x100000 announces four more bytes, a signed value most significant first,
// moved the same way.
enum : uint8_t {
    kDeltaTwoByteMask = 0x80,  // clear: the two-byte form
    kDeltaFormMask = 0xC0,
    kDeltaOneByte = 0x80,
    kDeltaThreeByte = 0xC0,
    kDeltaLowBits = 0x3F,
};

enum : int32_t {
    kDeltaOneByteMin = -32,
    kDeltaOneByteMax = 31,
    kDeltaTwoByteBias = 32,
    kDeltaTwoByteRange = 0x4000,  // values -0x4000 to 0x3FFF before the bias
    kDeltaThreeByteBias = 16416,
    kDeltaThreeByteRange = 0x200000,
    kDeltaEscape = 0x100000,  // three-byte value that announces the 32-bit form
};
