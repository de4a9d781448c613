/*
 * Parses a signed decimal into 32 bits with saturation; the magnitude gathers in 64 bits, so
 * clamping happens before anything can wrap.
 */
#include "base/decimal_text.h"

uint32_t DecimalValue(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
        // Pinning at 2^32 keeps the next multiply by 10 within 64 bits, however many digits
        // follow.
        if (magnitude > 0xFFFFFFFFu) magnitude = 0x100000000u;  // saturated; stays put
    }
    if (!negative) return magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
    // "-2147483649" clamps to 2^31, whose negation in 32 bits is 0x80000000.
    if (magnitude > 0x80000000u) magnitude = 0x80000000u;
    return static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
}
