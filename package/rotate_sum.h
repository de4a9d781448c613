// The package's 32-bit checksum: for each byte b, s = rotl(s, 1) + b. It checks
// installed file contents and identifies an installer by the sum of its own path.
#pragma once
#include <stddef.h>
#include <stdint.h>

uint32_t RotateSum(const void* data, size_t length, uint32_t start);
uint32_t RotateSumString(const char* text, uint32_t start);
