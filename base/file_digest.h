// The SHA-256 of a whole file, computed by the system's cryptographic
// provider: a hash written by hand would be one more thing to get wrong.
#pragma once
#include <stdint.h>

enum : unsigned { kSha256Size = 32 };

// Reads `file` (a HANDLE) from its current position to its end and puts the
// digest into `digest`. False when the provider or a read fails.
bool FileSha256(void* file, uint8_t digest[kSha256Size]);
