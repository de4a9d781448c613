// Finding the first occurrence of a byte pattern in a file of any size while
// holding at most kPatternSearchWindow bytes of it at a time.
#pragma once
#include <stdint.h>

// Reads exactly `length` further bytes of the file into `buffer`; false when
// they cannot be read.
typedef bool (*SearchRead)(void* file, uint8_t* buffer, uint32_t length);

// Searches the `fileSize` bytes that `read` delivers from the start of the
// file, using `window` (kPatternSearchWindow bytes) as its buffer. True when
// the pattern occurs; *end is then the file position just after its first
// occurrence. An empty pattern, one longer than kPatternSearchHalf or than the
// file, and a read that fails all give false.
bool FindPattern(SearchRead read, void* file, uint32_t fileSize, const uint8_t* pattern,
                 uint32_t patternLength, uint8_t* window, uint32_t* end);
