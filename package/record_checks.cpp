#include "package/record_checks.h"

bool IsStringInRecord(const uint8_t* record, uint32_t length, uint32_t offset) {
    return AreStringsInRecord(record, length, offset, 1);
}

bool AreStringsInRecord(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t count) {
    uint32_t at = offset;
    for (uint32_t i = 0; i < count; ++i) {
        while (at < length && record[at] != 0) ++at;
        if (at >= length) return false;
        ++at;  // past the terminator
    }
    return true;
}
