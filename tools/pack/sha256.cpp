/*
 * Computes SHA-256 in one call over a whole buffer and prints digests as hexadecimal. On Windows
 * it uses the CryptoAPI with scoped handles, and elsewhere Nettle's incremental context.
 */
#include "tools/pack/sha256.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#include <nettle/sha2.h>
#endif

namespace kpack {

#ifdef _WIN32
namespace {

// Releases the provider on every way out of Sha256, thrown errors included.
struct Provider {
    HCRYPTPROV handle = 0;
    ~Provider() {
        if (handle) CryptReleaseContext(handle, 0);
    }
};

struct Hash {
    HCRYPTHASH handle = 0;
    ~Hash() {
        if (handle) CryptDestroyHash(handle);
    }
};

}  // namespace

Sha256Digest Sha256(const uint8_t* data, size_t size) {
    Provider provider;
    Hash hash;
    // A verify-only context needs no key container; either failure throws a runtime_error before
    // any data is hashed.
    if (!CryptAcquireContextA(&provider.handle, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT) ||
        !CryptCreateHash(provider.handle, CALG_SHA_256, 0, 0, &hash.handle))
        throw std::runtime_error("the system's SHA-256 provider is not available");
    // CryptHashData takes at most 4 GiB - 1 per call.
    const size_t most = 1u << 30;
    // Data goes in pieces of at most 1 GiB, so 2.5 GiB goes in as 1, 1 and 0.5 GiB; an empty
    // buffer feeds nothing and yields the digest of empty input.
    for (size_t done = 0; done < size;) {
        const size_t n = size - done < most ? size - done : most;
        if (!CryptHashData(hash.handle, data + done, static_cast<DWORD>(n), 0))
            throw std::runtime_error("SHA-256 of a part failed");
        done += n;
    }
    Sha256Digest digest{};
    DWORD length = static_cast<DWORD>(digest.size());
    if (!CryptGetHashParam(hash.handle, HP_HASHVAL, digest.data(), &length, 0) ||
        length != digest.size())
        throw std::runtime_error("SHA-256 of a part failed");
    return digest;
}
#else
Sha256Digest Sha256(const uint8_t* data, size_t size) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size, data);
    Sha256Digest digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}
#endif

std::string HexDigest(const Sha256Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest) {
        // The high nibble comes first: byte 0xA7 gives "a7".
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

}  // namespace kpack
