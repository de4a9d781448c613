/*
 * Steps over count NUL-terminated strings, never reading at or past length; an unterminated one
 * gives 0.
 */
#include "package/record_checks.h"

uint32_t StringsEnd(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count) {
    uint32_t at = offset;
    for (uint32_t i = 0; i < count; ++i) {
        while (at < length && record[at] != 0) ++at;
        if (at >= length) return 0;
        ++at;  // past the terminator
    }
    return at;
}
