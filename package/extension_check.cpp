#include "package/extension_check.h"

#include "package/rotate_sum.h"

uint32_t ExtensionCheckWord(uint32_t imageLength, const uint8_t key[kExtensionKeyLength]) {
    // The seed mixes the length so that the same key gives a different word for
    // every image size; the final xor keeps an all-zero key from giving 0.
    uint32_t seed = imageLength * 0x9E3779B1u;
    return RotateSum(key, kExtensionKeyLength, seed) ^ 0x4B535452u;
}
