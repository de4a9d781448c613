/*
 * Folds bytes into a running digest one bit at a time, so calls chain over consecutive pieces of
 * the file.
 */
#include "package/uninstall_log_layout.h"

uint32_t LogDigest(uint32_t digest, const uint8_t* bytes, uint32_t length) {
    digest = ~digest;
    for (uint32_t i = 0; i < length; ++i) {
        digest ^= bytes[i];
        // Subtracting the low bit from zero gives an all-ones mask when it is set, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            digest = (digest >> 1) ^ (0xEDB88320u & (0u - (digest & 1u)));
    }
    return ~digest;
}
