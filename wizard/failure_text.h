// The text of an installation failure, as the End page reports it.
#pragma once
#include <stdint.h>

// Writes message (7, index) into `buffer` (`capacity` bytes, cut to fit),
// with the current file name in place of its "%s" when it has one.
void FormatWithFileName(char* buffer, uint32_t capacity, uint32_t index);
