// Bounds checks for offsets read from a package record: every offset and string
// is checked against its chunk once, at load, so later readers can trust them.
#pragma once
#include <stdint.h>

// The offset just after the last of `count` NUL-terminated strings that
// follow each other from `offset` on; 0 when they do not all end inside the
// record (and `offset` itself when `count` is 0).
uint32_t StringsEnd(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count);

// True when a NUL-terminated string starts at `offset` and ends inside the record.
inline bool IsStringInRecord(const uint8_t* record, uint32_t length, uint32_t offset) {
    return StringsEnd(record, length, offset, 1) != 0;
}
// True when `count` NUL-terminated strings follow each other from `offset` on
// inside the record.
inline bool AreStringsInRecord(const uint8_t* record, uint32_t length, uint32_t offset,
                               uint32_t count) {
    return count == 0 || StringsEnd(record, length, offset, count) != 0;
}
