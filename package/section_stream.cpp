/*
 * Walks chunk headers from offset 0, jumping over each body by its stated size, until the stream
 * ends exactly.
 */
#include "package/section_stream.h"

#include "base/byte_order.h"
#include "package/chunk_ids.h"

bool IsSectionStream(const uint8_t* data, uint32_t length) {
    uint32_t at = 0;
    while (at < length) {
        if (length - at < kChunkHeaderSize) return false;
        const uint32_t size = ReadU32(data + at + 4);
        // Written as a subtraction so that a huge size cannot wrap.
        if (ReadU16(data + at) == kChunkEnd || size > length - at - kChunkHeaderSize) return false;
        at += kChunkHeaderSize + size;
    }
    return true;
}
