/*
 * XORs each byte with its position plus `start`, modulo 256.
 */
#include "package/list_scramble.h"

void UnscrambleList(uint8_t* data, uint32_t length, uint8_t start) {
    for (uint32_t i = 0; i < length; ++i) data[i] ^= static_cast<uint8_t>(i + start);
}
