#include "integration/part_fetch.h"

#include <windows.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/shell_calls.h"
#include "base/system_library.h"

namespace {

typedef void* InternetHandle;
typedef InternetHandle(WINAPI* OpenFn)(const char*, DWORD, const char*, const char*, DWORD);
typedef BOOL(WINAPI* CloseHandleFn)(InternetHandle);
typedef InternetHandle(WINAPI* OpenUrlFn)(InternetHandle, const char*, const char*, DWORD, DWORD,
                                          DWORD_PTR);
typedef BOOL(WINAPI* QueryAvailableFn)(InternetHandle, DWORD*, DWORD, DWORD_PTR);
typedef BOOL(WINAPI* ReadFn)(InternetHandle, void*, DWORD, DWORD*);

// The system's preconfigured access type (INTERNET_OPEN_TYPE_PRECONFIG).
enum : DWORD { kPreconfiguredAccess = 0 };
enum : DWORD { kBlock = 4096, kMaxLocalAddress = 260 };

struct InternetLibrary {
    HMODULE module;
    OpenFn open;
    CloseHandleFn close;
    OpenUrlFn openUrl;
    QueryAvailableFn queryAvailable;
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
        net.queryAvailable =
            reinterpret_cast<QueryAvailableFn>(Function(net.module, "InternetQueryDataAvailable"));
        net.read = reinterpret_cast<ReadFn>(Function(net.module, "InternetReadFile"));
        if (!net.open || !net.close || !net.openUrl || !net.queryAvailable || !net.read) {
            CloseInternet();
            return nullptr;
        }
    }
    if (!net.session) net.session = net.open(agent, kPreconfiguredAccess, nullptr, nullptr, 0);
    return net.session;
}

bool StartsWithFileScheme(const char* address) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, address, 7, "file://", 7) ==
           CSTR_EQUAL;
}

// "file://" followed by a path, with '/' for '\' allowed: the copy starts at
// the drive letter before the first ":\".
bool CopyLocalPart(const char* localPath, const char* address) {
    char path[kMaxLocalAddress + 1];
    lstrcpynA(path, address + 7, sizeof path);
    for (char* p = path; *p; ++p)
        if (*p == '/') *p = '\\';
    const char* colon = strstr(path, ":\\");
    if (!colon || colon == path) return false;
    return CopyFileA(colon - 1, localPath, FALSE) != 0;
}

bool FetchFromInternet(const char* localPath, const char* address, uint32_t size,
                       unsigned startPercent, unsigned endPercent, const char* agent,
                       const FetchProgress& progress) {
    InternetHandle session = OpenInternet(agent);
    if (!session) return false;
    OwnedBlock buffer(AllocateBlock(kBlock));
    if (!buffer.As<uint8_t>()) return false;
    OwnedAddress source = {g_internet.openUrl(session, address, nullptr, 0, 0, 0)};
    if (!source.handle) return false;
    OwnedHandle file(CreateFileA(localPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    uint32_t done = 0;
    unsigned last = startPercent;
    for (;;) {
        DWORD available = 0;
        if (!g_internet.queryAvailable(source.handle, &available, 0, 0) || available == 0) {
            progress.report(endPercent);
            return true;
        }
        DWORD got = 0, written = 0;
        const DWORD want = available < kBlock ? available : kBlock;
        if (!g_internet.read(source.handle, buffer.As<uint8_t>(), want, &got) ||
            !WriteFile(file.Get(), buffer.As<uint8_t>(), got, &written, nullptr) || written != got)
            return false;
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
        PumpPendingMessages();
        if (progress.stopped()) return false;
    }
}

}  // namespace

bool DownloadFile(const char* localPath, const char* address, uint32_t size, unsigned startPercent,
                  unsigned endPercent, const char* agent, const FetchProgress& progress) {
    if (StartsWithFileScheme(address)) return CopyLocalPart(localPath, address);
    return FetchFromInternet(localPath, address, size, startPercent, endPercent, agent, progress);
}

void CloseInternet() {
    InternetLibrary& net = g_internet;
    if (net.session && net.close) net.close(net.session);
    if (net.module) FreeLibrary(net.module);
    net = InternetLibrary{};
}
