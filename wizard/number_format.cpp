/*
 * Formats a package text with one signed number, copying it character by character through put,
 * which stops writing once only the terminator's byte is left.
 */
#include "wizard/number_format.h"

namespace {

// The decimal digits of `value`, sign first, into `digits` (12 bytes).
void DecimalDigits(char* digits, int32_t value) {
    // Digits come out lowest first and are then copied back reversed; 12 bytes hold the longest
    // case, -2147483648: a sign, ten digits and the terminator.
    char reversed[12];
    int n = 0;
    // Negated unsigned: the smallest value has no 32-bit signed opposite.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    int k = 0;
    if (value < 0) digits[k++] = '-';
    while (n) digits[k++] = reversed[--n];
    digits[k] = 0;
}

}  // namespace

void FormatWithNumber(char* out, uint32_t capacity, const char* format, int32_t value) {
    if (!capacity) return;
    char digits[12];
    DecimalDigits(digits, value);
    bool placed = false;
    uint32_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < capacity) out[n++] = c;
    };
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && !placed) {
            for (const char* d = digits; *d; ++d) put(*d);
            placed = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[n] = 0;
}
