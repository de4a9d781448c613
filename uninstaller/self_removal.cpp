#include "uninstaller/self_removal.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "system/restart_operations.h"
#include "system/uninstall_exit_codes.h"
#include "uninstaller/logged_paths.h"
#include "uninstaller/removal.h"
#include "uninstaller/shell_folders.h"

namespace {

enum : DWORD {
    kNameAttempts = 64,
    kOriginalExitWaitMs = 10000,
    kDeleteAttempts = 30,
    kDeleteRetryMs = 100,
    kCommandCapacity = 3 * kPathCapacity + 48,
};

HANDLE AsHandle(uint32_t value) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value)); }
uint32_t HandleValue(HANDLE handle) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// Claims a new name "kuXXXX.exe" in the temp folder with CREATE_NEW, so that
// a file of another program is never overwritten, and writes `own` into it.
bool WriteTempCopy(const OwnFile& own, char* copyPath, char* tempFolder) {
    const DWORD n = GetTempPathA(kPathCapacity, tempFolder);
    if (n == 0 || n + 12 >= kPathCapacity) return false;
    const DWORD seed = GetTickCount() ^ GetCurrentProcessId();
    for (DWORD i = 0; i < kNameAttempts; ++i) {
        wsprintfA(copyPath, "%sku%04X.exe", tempFolder, (seed + i) & 0xFFFF);
        OwnedHandle file(CreateFileA(copyPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        DWORD written = 0;
        if (WriteFile(file.Get(), own.bytes, own.length, &written, nullptr) &&
            written == own.length)
            return true;
        file.Close();
        DeleteFileA(copyPath);
        return false;
    }
    return false;
}

// Starts the copy, which inherits `process` and `pipeWrite`; false when it
// could not be started. It runs in the temp folder, so that a current folder
// inherited from the caller does not keep the product's folder in use.
bool StartCopy(const char* copyPath, const char* tempFolder, const OwnFile& own, bool silent,
               const char* logPath, HANDLE process, HANDLE pipeWrite, OwnedHandle* copy) {
    char command[kCommandCapacity];
    if (!FormatCopyCommandLine(command, sizeof command, copyPath, silent, HandleValue(process),
                               HandleValue(pipeWrite), own.path, logPath))
        return false;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(copyPath, command, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                        tempFolder, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    *copy->Receive() = started.hProcess;
    return true;
}

// The code the copy sent. A copy that ended without sending one was stopped
// before it finished (killed, crashed), whatever exit code it ended with:
// the removal may have stopped part-way.
int WaitForResult(HANDLE pipeRead) {
    int32_t code = 0;
    DWORD got = 0;
    if (ReadFile(pipeRead, &code, sizeof code, &got, nullptr) && got == sizeof code) return code;
    return kUninstallCopyFailed;
}

bool SameBytes(const char* path, const OwnFile& own) {
    OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid() || GetFileSize(file.Get(), nullptr) != own.length) return false;
    enum : DWORD { kChunk = 4096 };
    uint8_t buffer[kChunk];
    for (DWORD at = 0; at < own.length;) {
        const DWORD want = own.length - at < kChunk ? own.length - at : kChunk;
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, want, &got, nullptr) || got != want) return false;
        for (DWORD i = 0; i < got; ++i)
            if (buffer[i] != own.bytes[at + i]) return false;
        at += got;
    }
    return true;
}

// The original's process may hold its file a moment after it has ended.
bool DeleteWhenReleased(const char* path) {
    for (DWORD attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        if (DeleteFileA(path)) return true;
        Sleep(kDeleteRetryMs);
    }
    return false;
}

}  // namespace

bool RunFromTempCopy(const OwnFile& own, bool silent, const char* logPath, int* exitCode) {
    char copyPath[kPathCapacity], tempFolder[kPathCapacity];
    if (!WriteTempCopy(own, copyPath, tempFolder)) return false;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    OwnedHandle pipeRead, pipeWrite, process, copy;
    HANDLE self = GetCurrentProcess();
    bool started = CreatePipe(pipeRead.Receive(), pipeWrite.Receive(), &inherited, 0) &&
                   // The copy needs only the writing end: with the reading end
                   // it would keep the pipe open after it ended.
                   DuplicateHandle(self, pipeRead.Get(), self, pipeRead.Receive(), 0, FALSE,
                                   DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE) &&
                   DuplicateHandle(self, self, self, process.Receive(), SYNCHRONIZE, TRUE, 0) &&
                   StartCopy(copyPath, tempFolder, own, silent, logPath, process.Get(),
                             pipeWrite.Get(), &copy);
    if (!started) {
        DeleteFileA(copyPath);
        return false;
    }
    // Only the copy holds the writing end now, so the read ends when it does.
    pipeWrite.Close();
    *exitCode = WaitForResult(pipeRead.Get());
    return true;
}

void ReportToOriginal(const UninstallSwitches& switches, int exitCode) {
    HANDLE pipe = AsHandle(switches.resultPipe);
    const int32_t code = exitCode;
    DWORD written = 0;
    WriteFile(pipe, &code, sizeof code, &written, nullptr);
    CloseHandle(pipe);
}

bool RemoveOriginal(const UninstallSwitches& switches, const OwnFile& own, bool withFolder) {
    HANDLE original = AsHandle(switches.originalProcess);
    WaitForSingleObject(original, kOriginalExitWaitMs);
    CloseHandle(original);
    if (!SameBytes(own.path, own) || !DeleteWhenReleased(own.path)) return false;
    if (withFolder && !IsShellFolderOrAbove(own.folder)) RemoveEmptyFolder(own.folder);
    return true;
}

void ScheduleOwnCopyForRestart() {
    char running[kPathCapacity];
    const DWORD n = GetModuleFileNameA(nullptr, running, sizeof running);
    if (n && n < sizeof running) ScheduleAtRestart(nullptr, running);
}
