// Bounds checks for offsets read from a package record: every offset and string
// is checked against its chunk once, at load, so later readers can trust them.
#pragma once
#include <stdint.h>

// True when a NUL-terminated string starts at `offset` and ends inside the record.
bool IsStringInRecord(const uint8_t* record, uint32_t length, uint32_t offset);
// True when `count` NUL-terminated strings follow each other from `offset` on
// inside the record.
bool AreStringsInRecord(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count);
// The offset just after the last of `count` (at least 1) strings that follow
// each other from `offset` on; 0 when they do not all end inside the record.
uint32_t StringsEnd(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count);
