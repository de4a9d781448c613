// The scrambling of the change lists: byte i of a list's chunk body is XORed
// with the low 8 bits of i + start.
#pragma once
#include <stdint.h>

// Undoes the scrambling of `length` bytes in place. The operation is its own
// inverse: the same call scrambles a plain list (kestrel-pack's use) and puts
// an unscrambled list back into its stored form.
void UnscrambleList(uint8_t* data, uint32_t length, uint8_t start);
