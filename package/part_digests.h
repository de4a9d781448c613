// The digest table of a package's downloaded parts (chunk kChunkPartDigests):
// u32 count, then per part its u32 archive offset (the part's number) and the
// 32-byte SHA-256 of the part file. A part fetched from a network location is
// only as trustworthy as that location; with the table, a part that was
// changed or damaged on the way is refused before it is decompressed.
#pragma once
#include <stdint.h>

enum : uint32_t {
    kPartDigestSize = 32,
    kPartDigestRecordSize = 4 + kPartDigestSize,
};

// True when the body is a well-formed table: its length matches the count.
bool PartDigestsValid(const uint8_t* body, uint32_t length);

// The digest recorded for the part of `archiveOffset`, or null when the table
// holds none for it. `body` must have passed PartDigestsValid.
const uint8_t* FindPartDigest(const uint8_t* body, uint32_t length, uint32_t archiveOffset);
