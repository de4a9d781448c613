/*
 * Validates and searches the part digest table, where each fixed-size record holds an archive
 * offset followed by its digest. Lookup walks the records in order and returns the first one that
 * matches.
 */
#include "package/part_digests.h"

#include "base/byte_order.h"

bool PartDigestsValid(const uint8_t* body, uint32_t length) {
    if (length < 4) return false;
    // The count is widened to 64 bits so that a huge count cannot wrap 4 + count * 36 around to a
    // matching length. For example, a count of 2 needs exactly 76 bytes.
    const uint64_t count = ReadU32(body);
    return 4 + count * kPartDigestRecordSize == length;
}

const uint8_t* FindPartDigest(const uint8_t* body, uint32_t length, uint32_t archiveOffset) {
    if (!body || length < 4) return nullptr;
    const uint32_t count = ReadU32(body);
    const uint8_t* record = body + 4;
    for (uint32_t i = 0; i < count; ++i, record += kPartDigestRecordSize)
        if (ReadU32(record) == archiveOffset) return record + 4;
    return nullptr;
}
