#include <windows.h>
#include <shlobj.h>

#include <string.h>

#include "integration/path_variables.h"
#include "integration/install_scope.h"
#include "base/ascii_case.h"
#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "package/path_variable_names.h"
#include "system/shell_folder.h"

ShellFolderLookup g_shellFolderLookup = ShellFolderPath;

namespace {

const char kVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kApplicationData[] = "\\Application Data";
const char kRootFallback[] = "c:\\";

// The text from the last backslash on is replaced by `tail`.
bool ReplaceLastPart(char* path, const char* tail) {
    if (!CutAtLastBackslash(path)) return false;
    AppendPath(path, tail);
    return true;
}

bool WindowsFolder(char* out) {
    UINT n = GetWindowsDirectoryA(out, kPathCapacity);
    return n != 0 && n < kPathCapacity;
}

bool SystemFolder(char* out) {
    UINT n = GetSystemDirectoryA(out, kPathCapacity);
    return n != 0 && n < kPathCapacity;
}

bool TempFolder(char* out) {
    DWORD n = GetTempPathA(kPathCapacity, out);
    return n != 0 && n < kPathCapacity;
}

// A value of the system's version key, whatever its registry type, cut to 259
// characters. *opened tells whether the key itself could be opened.
bool ReadVersionValue(const char* name, char* out, bool* opened) {
    OwnedKey key;
    *opened =
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    if (!*opened) return false;
    DWORD size = kPathCapacity;
    if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size) !=
        ERROR_SUCCESS)
        return false;
    // Registry strings need not end with a terminator.
    out[size < kPathCapacity ? size : kPathCapacity - 1] = 0;
    return true;
}

bool Shell(int csidl, char* out) { return g_shellFolderLookup(csidl, out); }

// The Windows folder followed by "\Application Data": where the 9x family keeps
// application data when its shell has no such folder.
bool WindowsApplicationData(char* out) {
    if (!WindowsFolder(out)) return false;
    AppendPath(out, kApplicationData);
    return true;
}

// 9x fallback of the local and all-users application data: the user's
// application data, else the Windows folder's.
bool AppDataOn9x(char* out) { return Shell(CSIDL_APPDATA, out) || WindowsApplicationData(out); }

bool LocalAppData(char* out) {
    if (Shell(CSIDL_LOCAL_APPDATA, out)) return true;
    if (!g_runState.isNt) return AppDataOn9x(out);
    if (!Shell(CSIDL_APPDATA, out)) return false;
    if (!ReplaceLastPart(out, "\\Local Settings\\Application Data")) CopyPath(out, kRootFallback);
    return true;
}

bool AllUsersAppData(char* out) {
    if (Shell(CSIDL_COMMON_APPDATA, out)) return true;
    if (!g_runState.isNt) return AppDataOn9x(out);
    if (!Shell(CSIDL_APPDATA, out)) return false;
    if (!CutAtLastBackslash(out) || !ReplaceLastPart(out, "\\All Users\\Application Data"))
        CopyPath(out, kRootFallback);
    return true;
}

bool UserDir(char* out) {
    if (Shell(CSIDL_PROFILE, out)) return true;
    if (!g_runState.isNt) return WindowsFolder(out);
    if (!Shell(CSIDL_APPDATA, out) || !CutAtLastBackslash(out)) CopyPath(out, kRootFallback);
    return true;
}

bool AllUsersDir(char* out) {
    if (Shell(CSIDL_COMMON_APPDATA, out)) {
        if (!CutAtLastBackslash(out)) CopyPath(out, kRootFallback);
        return true;
    }
    if (!g_runState.isNt) return WindowsFolder(out);
    if (!Shell(CSIDL_APPDATA, out) || !CutAtLastBackslash(out) ||
        !ReplaceLastPart(out, "\\All Users"))
        CopyPath(out, kRootFallback);
    return true;
}

// A per-user package's programs go where Windows keeps those installed for
// one user only: the local application data's Programs folder.
bool ProgramFiles(char* out) {
    bool opened;
    if (!IsPerUserInstall()) return ReadVersionValue("ProgramFilesDir", out, &opened);
    if (!LocalAppData(out)) return false;
    AppendPath(out, "\\Programs");
    return true;
}

bool CommonFiles(char* out) {
    bool opened;
    if (ReadVersionValue("CommonFilesDir", out, &opened)) return true;
    if (!opened || !ReadVersionValue("ProgramFilesDir", out, &opened)) return false;
    AppendPath(out, "\\Common Files");
    return true;
}

// The folder of the setup program: the package path without its last part.
// A path without any backslash has no folder part: the value is empty.
bool SourceDir(char* out) {
    if (!g_runState.packagePath) return false;
    CopyPath(out, g_runState.packagePath);
    if (!CutAtLastBackslash(out)) out[0] = 0;
    return true;
}

bool Today(char* out) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    unsigned long date = now.wYear * 10000UL + now.wMonth * 100UL + now.wDay;
    wsprintfA(out, "%lu", date);
    return true;
}

// The value of a listed token in `out` (260 bytes); false when it has none here.
bool TokenValue(int token, char* out) {
    switch (token) {
    case kVariableWindows: return WindowsFolder(out);
    case kVariableSystem: return SystemFolder(out);
    case kVariableTempDir: return TempFolder(out);
    case kVariableProgramFiles: return ProgramFiles(out);
    case kVariableCommonFiles: return CommonFiles(out);
    case kVariableMyDocuments: return Shell(CSIDL_PERSONAL, out);
    case kVariableAppData:
        return Shell(CSIDL_APPDATA, out) || (!g_runState.isNt && WindowsApplicationData(out));
    case kVariableLocalAppData: return LocalAppData(out);
    case kVariableAllUsersAppData: return AllUsersAppData(out);
    case kVariableUserDir: return UserDir(out);
    case kVariableAllUsersDir: return AllUsersDir(out);
    case kVariableInstallDir:
        if (!g_runState.installFolder) return false;
        CopyPath(out, g_runState.installFolder);
        return true;
    case kVariableSourceDir: return SourceDir(out);
    case kVariableDate: return Today(out);
    default: return false;
    }
}

// The growing result of one expansion. Text past the end of the work area is
// counted but not stored, so the length reported is always the full one.
struct Expansion {
    char* area;
    size_t stored;
    size_t length;
};

void Put(Expansion& e, const char* text, size_t n) {
    e.length += n;
    size_t room = kExpansionAreaSize - 1 - e.stored;
    if (n > room) n = room;
    memcpy(e.area + e.stored, text, n);
    e.stored += n;
    e.area[e.stored] = 0;
}

}  // namespace

void VariableValue(char* work) {
    for (int token = 0; token < kPathVariableCount; ++token) {
        if (!SameIgnoringAsciiCase(work, kPathVariableNames[token])) continue;
        char value[kPathCapacity];
        if (!TokenValue(token, value)) return;  // no value here: the token stays
        CopyPath(work, value);
        if (work[0]) StripTrailingBackslash(work);
        return;
    }
    work[0] = 0;  // unlisted tokens vanish
}

uint32_t ExpandVariables(char* destination, const char* source, uint32_t capacity) {
    char* area = static_cast<char*>(AllocateBlock(kExpansionAreaSize));
    if (!area) {
        // Without memory the text is used as it is.
        size_t n = strlen(source);
        if (destination && capacity) {
            size_t kept = n < capacity - 1 ? n : capacity - 1;
            memmove(destination, source, kept);
            destination[kept] = 0;
        }
        return static_cast<uint32_t>(n);
    }
    Expansion e = {area, 0, 0};
    const char* read = source;
    for (;;) {
        const char* open = strchr(read, '#');
        if (!open) break;
        const char* close = strchr(open + 1, '#');
        if (!close) break;  // a lone '#' and what follows are kept as they are
        Put(e, read, static_cast<size_t>(open - read));
        // Each token is resolved in a buffer of its own, so a value can never
        // run past the work area. A token longer than the buffer is longer than
        // every listed name and therefore unlisted.
        char token[kPathCapacity];
        size_t tokenLength = static_cast<size_t>(close - open) + 1;
        if (tokenLength < sizeof token) {
            memcpy(token, open, tokenLength);
            token[tokenLength] = 0;
            VariableValue(token);
        } else {
            token[0] = 0;
        }
        Put(e, token, strlen(token));
        read = close + 1;
    }
    Put(e, read, strlen(read));
    if (destination && capacity) {
        size_t kept = e.stored < capacity - 1 ? e.stored : capacity - 1;
        memcpy(destination, area, kept);
        destination[kept] = 0;
    }
    FreeBlock(area);
    return static_cast<uint32_t>(e.length);
}
