// SHA-256 digests computed by the system's cryptographic provider: a hash
// written by hand would be one more thing to get wrong.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum : unsigned { kSha256Size = 32 };

// A digest taken piece by piece, for data that is hashed as it arrives
// rather than read back afterwards. It owns the provider's handles and
// releases them when it goes out of scope.
struct Sha256Digest {
    uintptr_t provider = 0;  // HCRYPTPROV
    uintptr_t hash = 0;      // HCRYPTHASH
    Sha256Digest() = default;
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;
    ~Sha256Digest();
};

// False when the provider cannot be had; the digest must not be used then.
bool StartSha256(Sha256Digest* digest);
bool AddToSha256(Sha256Digest* digest, const void* data, uint32_t size);
bool FinishSha256(Sha256Digest* digest, uint8_t out[kSha256Size]);

// Reads `file` (a HANDLE) from its current position to its end and puts the
// digest into `out`. False when the provider or a read fails.
bool FileSha256(void* file, uint8_t out[kSha256Size]);
