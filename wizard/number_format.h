// Package texts that carry a number, such as a disk space's "%d Mb".
#pragma once
#include <stdint.h>

// Writes `format` into `out` (room for `capacity` bytes, terminator included)
// with its first "%d" replaced by `value` (signed decimal) and "%%" by "%".
// Any other '%' is copied as written, so a package text can never make the
// formatting read arguments that are not there. The result is cut to fit.
void FormatWithNumber(char* out, uint32_t capacity, const char* format, int32_t value);
