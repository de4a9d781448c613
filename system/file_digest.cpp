#include "system/file_digest.h"

#include <windows.h>
#include <wincrypt.h>

#include "base/memory.h"
#include "base/owned_handles.h"

namespace {

enum : DWORD { kReadBlock = 65536 };

// The first Windows 95 has no CryptoAPI at all, and a program that imports a
// function its system lacks does not start. So the functions are found when
// the first digest is wanted; without them no digest can be had, which the
// callers already treat as a failed check.
struct CryptoFunctions {
    BOOL(WINAPI* acquireContext)(HCRYPTPROV*, LPCSTR, LPCSTR, DWORD, DWORD);
    BOOL(WINAPI* releaseContext)(HCRYPTPROV, DWORD);
    BOOL(WINAPI* createHash)(HCRYPTPROV, ALG_ID, HCRYPTKEY, DWORD, HCRYPTHASH*);
    BOOL(WINAPI* hashData)(HCRYPTHASH, const BYTE*, DWORD, DWORD);
    BOOL(WINAPI* getHashParam)(HCRYPTHASH, DWORD, BYTE*, DWORD*, DWORD);
    BOOL(WINAPI* destroyHash)(HCRYPTHASH);
};

CryptoFunctions g_crypto = {};
bool g_cryptoTried = false;

template <typename F>
bool Resolve(HMODULE library, const char* name, F* function) {
    *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *function != nullptr;
}

// advapi32 is always loaded: the registry functions are imported from it.
bool HaveCrypto() {
    if (!g_cryptoTried) {
        g_cryptoTried = true;
        HMODULE library = GetModuleHandleA("ADVAPI32.DLL");
        CryptoFunctions found = {};
        if (library && Resolve(library, "CryptAcquireContextA", &found.acquireContext) &&
            Resolve(library, "CryptReleaseContext", &found.releaseContext) &&
            Resolve(library, "CryptCreateHash", &found.createHash) &&
            Resolve(library, "CryptHashData", &found.hashData) &&
            Resolve(library, "CryptGetHashParam", &found.getHashParam) &&
            Resolve(library, "CryptDestroyHash", &found.destroyHash))
            g_crypto = found;
    }
    return g_crypto.acquireContext != nullptr;
}

}  // namespace

Sha256Digest::~Sha256Digest() {
    // Handles are only ever set after the functions were found.
    if (hash) g_crypto.destroyHash(hash);
    if (provider) g_crypto.releaseContext(provider, 0);
}

bool StartSha256(Sha256Digest* digest) {
    if (!HaveCrypto()) return false;
    HCRYPTPROV provider = 0;
    if (!g_crypto.acquireContext(&provider, nullptr, nullptr, PROV_RSA_AES,
                                 CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    digest->provider = provider;
    HCRYPTHASH hash = 0;
    if (!g_crypto.createHash(provider, CALG_SHA_256, 0, 0, &hash)) return false;
    digest->hash = hash;
    return true;
}

bool AddToSha256(Sha256Digest* digest, const void* data, uint32_t size) {
    return g_crypto.hashData(digest->hash, static_cast<const BYTE*>(data), size, 0) != 0;
}

bool FinishSha256(Sha256Digest* digest, uint8_t out[kSha256Size]) {
    DWORD size = kSha256Size;
    return g_crypto.getHashParam(digest->hash, HP_HASHVAL, out, &size, 0) && size == kSha256Size;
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
