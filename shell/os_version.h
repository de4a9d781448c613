// The one osMask bit of the running Windows version.
#pragma once
#include <stdint.h>

// platformId as in OSVERSIONINFO: 1 = the 9x family, 2 = NT; anything else, or a
// failed version query (pass 0), counts as Windows 95.
uint32_t OsMaskFor(uint32_t platformId, uint32_t major, uint32_t minor);
