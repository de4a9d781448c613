// Reading a number written in decimal inside a package text.
#pragma once
#include <stdint.h>

// The number at the start of `text`: leading blanks (spaces and tabs), an
// optional sign, then decimal digits; reading stops at the first other
// character ("42abc" is 42, "abc" is 0). A negative number is returned in two's
// complement ("-1" is 0xFFFFFFFF). Values beyond 32 bits saturate instead of
// wrapping: above 4294967295 gives 0xFFFFFFFF, below -2147483648 gives
// 0x80000000.
uint32_t DecimalValue(const char* text);
