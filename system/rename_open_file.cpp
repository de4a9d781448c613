#include "system/rename_open_file.h"

#include <stddef.h>

#include "base/run_state.h"

namespace {

// The native rename request of the NT family, present since its first
// versions; the Win32 wrapper for it came only with later systems.
struct IoStatus {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};

enum : int { kFileRenameInformation = 10 };
const LONG kStatusNameCollision = static_cast<LONG>(0xC0000035);

// "\??\" + "UNC\" in front of a path of up to MAX_PATH characters.
enum : int { kNtPrefixRoom = 8, kNameCapacity = MAX_PATH + kNtPrefixRoom };

struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;  // in bytes, without a terminator
    WCHAR fileName[kNameCapacity];
};
static_assert(offsetof(RenameInformation, fileName) == (sizeof(void*) == 8 ? 20 : 12),
              "the system reads the name at this offset");

typedef LONG(WINAPI* SetInformationFileFn)(HANDLE, IoStatus*, void*, ULONG, int);

SetInformationFileFn LookUpSetInformationFile() {
    if (!g_runState.isNt) return nullptr;
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll ? reinterpret_cast<SetInformationFileFn>(
                       reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")))
                 : nullptr;
}

// The system's own form of a full path: "\??\C:\..." or "\??\UNC\server\...".
// Zero when the path is not full or does not fit.
int NtPathOf(const char* path, WCHAR* out) {
    const char* rest;
    const WCHAR* prefix;
    if (path[0] == '\\' && path[1] == '\\') {
        prefix = L"\\??\\UNC\\";
        rest = path + 2;
    } else if (path[0] && path[1] == ':' && path[2] == '\\') {
        prefix = L"\\??\\";
        rest = path;
    } else {
        return 0;
    }
    // Copied by hand: the wide string calls would be two imports for eight characters.
    int prefixLength = 0;
    for (; prefix[prefixLength]; ++prefixLength) out[prefixLength] = prefix[prefixLength];
    out[prefixLength] = 0;
    const int converted =
        MultiByteToWideChar(CP_ACP, 0, rest, -1, out + prefixLength, kNameCapacity - prefixLength);
    return converted > 0 ? prefixLength + converted - 1 : 0;
}

}  // namespace

RenameResult RenameOpenFile(HANDLE file, const char* destination) {
    static const SetInformationFileFn setInformation = LookUpSetInformationFile();
    if (!setInformation) return kRenameNotDone;
    RenameInformation rename = {};
    const int length = NtPathOf(destination, rename.fileName);
    if (!length) return kRenameNotDone;
    rename.replaceIfExists = FALSE;
    rename.fileNameLength = static_cast<ULONG>(length * sizeof(WCHAR));
    IoStatus status = {};
    const LONG result =
        setInformation(file, &status, &rename, sizeof rename, kFileRenameInformation);
    if (result >= 0) return kRenamed;
    return result == kStatusNameCollision ? kRenameNameTaken : kRenameNotDone;
}
