/*
 * Hashes a file with the system's SHA-256: it opens a verify-only provider context, creates a hash
 * object from it, then feeds in 16 KiB reads until ReadFile reports zero bytes. The two owner
 * structs release the hash and the context on every return. The hash is declared after the
 * provider, so it is destroyed first.
 */
#include "base/file_digest.h"

#include <windows.h>
#include <wincrypt.h>

#include "base/memory.h"

namespace {

enum : DWORD { kReadBlock = 16384 };

struct OwnedProvider {
    HCRYPTPROV handle = 0;
    ~OwnedProvider() {
        if (handle) CryptReleaseContext(handle, 0);
    }
};

struct OwnedHash {
    HCRYPTHASH handle = 0;
    ~OwnedHash() {
        if (handle) CryptDestroyHash(handle);
    }
};

}  // namespace

bool FileSha256(void* file, uint8_t digest[kSha256Size]) {
    OwnedProvider provider;
    if (!CryptAcquireContextA(&provider.handle, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    OwnedHash hash;
    if (!CryptCreateHash(provider.handle, CALG_SHA_256, 0, 0, &hash.handle)) return false;
    uint8_t* block = static_cast<uint8_t*>(AllocateBlock(kReadBlock));
    if (!block) return false;
    bool ok = true;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(file), block, kReadBlock, &got, nullptr)) {
            ok = false;
            break;
        }
        // Success with zero bytes is end of file; a file already at its end gives the digest of
        // nothing.
        if (!got) break;
        if (!CryptHashData(hash.handle, block, got, 0)) {
            ok = false;
            break;
        }
    }
    // The read block is freed on every path past its allocation, before the final query for the
    // value.
    FreeBlock(block);
    DWORD size = kSha256Size;
    return ok && CryptGetHashParam(hash.handle, HP_HASHVAL, digest, &size, 0) &&
           size == kSha256Size;
}
