#include "system/restart_operations.h"

#include <windows.h>

#include <string.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"

namespace {

const char kRenameSection[] = "Rename";
const char kDeleteMarker[] = "xyz";  // stands in for "NUL" until the line is patched

void WininitPath(char* path) {
    UINT n = GetWindowsDirectoryA(path, kPathCapacity - 14);
    if (n == 0 || n >= kPathCapacity - 14) n = 0;
    path[n] = 0;
    if (n && path[n - 1] != '\\') lstrcatA(path, "\\");
    lstrcatA(path, "WININIT.INI");
}

// WININIT.INI is processed before long names exist, so it takes 8.3 paths. A
// name without a short form (a file not created yet) is written as it is.
void ShortPath(const char* path, char* shortPath) {
    DWORD n = GetShortPathNameA(path, shortPath, kPathCapacity);
    if (n == 0 || n >= kPathCapacity) lstrcpynA(shortPath, path, kPathCapacity);
}

// The profile functions keep one value per name, so several deletions cannot
// all be written as "NUL=...": each is written under a placeholder name and the
// placeholder is then overwritten with "NUL" in the file itself.
void PatchDeleteLine(const char* wininit, const char* shortSource) {
    OwnedHandle file(CreateFileA(wininit, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;
    HANDLE h = file.Get();
    DWORD size = GetFileSize(h, nullptr);
    if (size == INVALID_FILE_SIZE) return;
    OwnedBlock block(AllocateBlock(size + 512));
    char* text = block.As<char>();
    DWORD got = 0;
    if (text && ReadFile(h, text, size, &got, nullptr) && got == size) {
        const size_t markerLength = sizeof kDeleteMarker - 1;
        const size_t sourceLength = strlen(shortSource);
        for (DWORD at = 0; at + markerLength + 1 + sourceLength <= size; ++at) {
            char* p = text + at;
            if (memcmp(p, kDeleteMarker, markerLength) == 0 && p[markerLength] == '=' &&
                memcmp(p + markerLength + 1, shortSource, sourceLength) == 0) {
                memcpy(p, "NUL", markerLength);
                DWORD written = 0;
                SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                WriteFile(h, text, size, &written, nullptr);
                break;
            }
        }
    }
}

}  // namespace

bool ScheduleAtRestart(const char* destination, const char* source) {
    if (destination) {
        DWORD attributes = GetFileAttributesA(destination);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (g_runState.isNt) {
        DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (destination ? MOVEFILE_REPLACE_EXISTING : 0);
        return MoveFileExA(source, destination, flags) != 0;
    }
    char wininit[kPathCapacity], shortSource[kPathCapacity], shortDestination[kPathCapacity];
    WininitPath(wininit);
    ShortPath(source, shortSource);
    if (destination) ShortPath(destination, shortDestination);
    WritePrivateProfileStringA(kRenameSection, destination ? shortDestination : kDeleteMarker,
                               shortSource, wininit);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, wininit);  // flush the cache
    if (!destination) PatchDeleteLine(wininit, shortSource);
    return true;
}
