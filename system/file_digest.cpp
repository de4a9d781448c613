#include "system/file_digest.h"

#include <windows.h>
#include <wincrypt.h>

#include "base/memory.h"
#include "base/owned_handles.h"

namespace {

enum : DWORD { kReadBlock = 65536 };

}  // namespace

Sha256Digest::~Sha256Digest() {
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
}

bool StartSha256(Sha256Digest* digest) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    digest->provider = provider;
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) return false;
    digest->hash = hash;
    return true;
}

bool AddToSha256(Sha256Digest* digest, const void* data, uint32_t size) {
    return CryptHashData(digest->hash, static_cast<const BYTE*>(data), size, 0) != 0;
}

bool FinishSha256(Sha256Digest* digest, uint8_t out[kSha256Size]) {
    DWORD size = kSha256Size;
    return CryptGetHashParam(digest->hash, HP_HASHVAL, out, &size, 0) && size == kSha256Size;
}

bool FileSha256(void* file, uint8_t out[kSha256Size]) {
    Sha256Digest digest;
    if (!StartSha256(&digest)) return false;
    OwnedBlock block(AllocateBlock(kReadBlock));
    if (!block.As<uint8_t>()) return false;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(file), block.As<uint8_t>(), kReadBlock, &got, nullptr))
            return false;
        if (!got) break;
        if (!AddToSha256(&digest, block.As<uint8_t>(), got)) return false;
    }
    return FinishSha256(&digest, out);
}
