#include "integration/part_fetch.h"

#include <windows.h>
#include <wininet.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "system/system_library.h"

namespace {

typedef void* InternetHandle;
typedef InternetHandle(WINAPI* OpenFn)(const char*, DWORD, const char*, const char*, DWORD);
typedef BOOL(WINAPI* CloseHandleFn)(InternetHandle);
typedef InternetHandle(WINAPI* OpenUrlFn)(InternetHandle, const char*, const char*, DWORD, DWORD,
                                          DWORD_PTR);
typedef BOOL(WINAPI* ReadFn)(InternetHandle, void*, DWORD, DWORD*);

enum : DWORD { kMaxLocalAddress = 260 };

// The read size starts where a slow link answers within a moment, doubles
// while blocks arrive complete within kQuickRead milliseconds, and halves
// when one takes longer than kSlowRead, so that messages are processed
// several times a second whatever the link's speed. Each read is a call
// into the library and often into the system: on a fast link, blocks of
// 4 KB cost several times what the transfer itself does.
enum : DWORD {
    kFirstBlock = 4096,
    kLargestBlock = 256 * 1024,
    kQuickRead = 20,
    kSlowRead = 150,
};

// Every part is fetched from its location: a copy in the user's Internet
// cache could be stale, and writing one would store each part twice.
enum : DWORD { kFetchFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE };

struct InternetLibrary {
    HMODULE module;
    OpenFn open;
    CloseHandleFn close;
    OpenUrlFn openUrl;
    ReadFn read;
    InternetHandle session;
};

InternetLibrary g_internet;

// Closes an address handle of the Internet library when it goes out of scope.
// A cancel handled while messages are processed during the fetch may have
// closed the session and unloaded the library already: the session's handles
// went with it, and nothing of the library may be called any more.
struct OwnedAddress {
    InternetHandle handle;
    ~OwnedAddress() {
        if (handle && g_internet.module) g_internet.close(handle);
    }
};

void* Function(HMODULE module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

InternetHandle OpenInternet(const char* agent) {
    InternetLibrary& net = g_internet;
    if (!net.module) {
        net.module = LoadSystemLibrary("wininet.dll");
        if (!net.module) return nullptr;
        net.open = reinterpret_cast<OpenFn>(Function(net.module, "InternetOpenA"));
        net.close = reinterpret_cast<CloseHandleFn>(Function(net.module, "InternetCloseHandle"));
        net.openUrl = reinterpret_cast<OpenUrlFn>(Function(net.module, "InternetOpenUrlA"));
        net.read = reinterpret_cast<ReadFn>(Function(net.module, "InternetReadFile"));
        if (!net.open || !net.close || !net.openUrl || !net.read) {
            CloseInternet();
            return nullptr;
        }
    }
    if (!net.session) net.session = net.open(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    return net.session;
}

bool StartsWithFileScheme(const char* address) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, address, 7, "file://", 7) ==
           CSTR_EQUAL;
}

// The next read size after a read of `got` bytes into a block of `block`
// that took `took` milliseconds.
DWORD NextBlock(DWORD block, DWORD got, DWORD took) {
    if (got == block && took <= kQuickRead && block < kLargestBlock) return block * 2;
    if (took > kSlowRead && block > kFirstBlock) return block / 2;
    return block;
}

// Where a transfer's bytes come from: an open address of the Internet
// library, or a file named by a "file://" address, which may lie on a slow
// network share just as well.
struct FetchSource {
    bool (*read)(void* source, uint8_t* into, DWORD size, DWORD* got);
    void* handle;
};

bool ReadAddress(void* source, uint8_t* into, DWORD size, DWORD* got) {
    return g_internet.read(source, into, size, got) != 0;
}

bool ReadLocalFile(void* source, uint8_t* into, DWORD size, DWORD* got) {
    return ReadFile(source, into, size, got, nullptr) != 0;
}

// Copies the source into `localPath` block by block, reporting progress,
// processing window messages and taking the digest on the way.
bool Transfer(const FetchSource& source, const char* localPath, uint32_t size,
              unsigned startPercent, unsigned endPercent, const FetchProgress& progress,
              uint8_t* digest) {
    Sha256Digest running;
    if (digest && !StartSha256(&running)) return false;
    OwnedBlock buffer(AllocateBlock(kLargestBlock));
    uint8_t* bytes = buffer.As<uint8_t>();
    if (!bytes) return false;
    OwnedHandle file(CreateFileA(localPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    uint32_t done = 0;
    unsigned last = startPercent;
    DWORD block = kFirstBlock;
    for (;;) {
        const DWORD started = GetTickCount();
        DWORD got = 0, written = 0;
        if (!source.read(source.handle, bytes, block, &got)) return false;
        if (got == 0) break;  // the end of the transfer
        if (!WriteFile(file.Get(), bytes, got, &written, nullptr) || written != got) return false;
        if (digest && !AddToSha256(&running, bytes, got)) return false;
        block = NextBlock(block, got, GetTickCount() - started);
        done += got;
        if (startPercent != endPercent && size > 0) {
            const unsigned percent =
                startPercent + static_cast<unsigned>(
                                   static_cast<uint64_t>(endPercent - startPercent) * done / size);
            if (percent != last) {
                last = percent;
                progress.report(percent);
            }
        }
        if (progress.stopped()) return false;
    }
    if (digest && !FinishSha256(&running, digest)) return false;
    progress.report(endPercent);
    return true;
}

// "file://" followed by a path, with '/' for '\' allowed: the file's name
// starts at the drive letter before the first ":\".
bool CopyLocalPart(const char* localPath, const char* address, uint32_t size,
                   unsigned startPercent, unsigned endPercent, const FetchProgress& progress,
                   uint8_t* digest) {
    char path[kMaxLocalAddress + 1];
    lstrcpynA(path, address + 7, sizeof path);
    for (char* p = path; *p; ++p)
        if (*p == '/') *p = '\\';
    const char* colon = strstr(path, ":\\");
    if (!colon || colon == path) return false;
    OwnedHandle file(CreateFileA(colon - 1, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsValid()) return false;
    const FetchSource source = {ReadLocalFile, file.Get()};
    return Transfer(source, localPath, size, startPercent, endPercent, progress, digest);
}

bool FetchFromInternet(const char* localPath, const char* address, uint32_t size,
                       unsigned startPercent, unsigned endPercent, const char* agent,
                       const FetchProgress& progress, uint8_t* digest) {
    InternetHandle session = OpenInternet(agent);
    if (!session) return false;
    OwnedAddress opened = {g_internet.openUrl(session, address, nullptr, 0, kFetchFlags, 0)};
    if (!opened.handle) return false;
    const FetchSource source = {ReadAddress, opened.handle};
    return Transfer(source, localPath, size, startPercent, endPercent, progress, digest);
}

}  // namespace

bool DownloadFile(const char* localPath, const char* address, uint32_t size, unsigned startPercent,
                  unsigned endPercent, const char* agent, const FetchProgress& progress,
                  uint8_t* digest) {
    if (StartsWithFileScheme(address))
        return CopyLocalPart(localPath, address, size, startPercent, endPercent, progress, digest);
    return FetchFromInternet(localPath, address, size, startPercent, endPercent, agent, progress,
                             digest);
}

void CloseInternet() {
    InternetLibrary& net = g_internet;
    if (net.session && net.close) net.close(net.session);
    if (net.module) FreeLibrary(net.module);
    net = InternetLibrary{};
}
