// The system's own words for an error code, as people who search for a
// failure expect to find them.
#pragma once
#include <stdint.h>

// Appends the system's own description of error `code` (at most 500
// characters, without its closing line break) to `buffer`.
void AppendSystemErrorText(char* buffer, uint32_t capacity, uint32_t code);
