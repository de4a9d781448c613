/*
 * Computes the rotate-and-add checksum over bytes or a NUL-terminated string; passing an earlier
 * sum as start continues it.
 */
#include "package/rotate_sum.h"

uint32_t RotateSum(const void* data, size_t length, uint32_t start) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t s = start;
    // For example s = 0x80000000 and byte 1: the rotation gives 1, the sum 2.
    for (size_t i = 0; i < length; ++i) s = ((s << 1) | (s >> 31)) + p[i];
    return s;
}

uint32_t RotateSumString(const char* text, uint32_t start) {
    uint32_t s = start;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        s = ((s << 1) | (s >> 31)) + *p;
    return s;
}
