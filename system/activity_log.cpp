#include "system/activity_log.h"

#include <windows.h>

#include <stdarg.h>

#include "system/system_error_text.h"

namespace {

HANDLE g_logFile = INVALID_HANDLE_VALUE;

enum : uint32_t { kLineCapacity = 1600, kFormattedLimit = 1024 };

void WriteLine(uint32_t code, const char* format, va_list arguments) {
    char line[kLineCapacity];
    SYSTEMTIME now;
    GetLocalTime(&now);
    int used = wsprintfA(line, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay,
                         now.wHour, now.wMinute, now.wSecond);
    // wvsprintf writes at most 1024 characters, whatever the arguments.
    used += wvsprintfA(line + used, format, arguments);
    if (code) {
        lstrcpyA(line + used, ": ");
        AppendSystemErrorText(line, kLineCapacity - 2, code);
        used = lstrlenA(line);
    }
    line[used++] = '\r';
    line[used++] = '\n';
    // Another process of the same run may have written since: each line goes
    // to the end as it stands now.
    SetFilePointer(g_logFile, 0, nullptr, FILE_END);
    DWORD written;
    WriteFile(g_logFile, line, static_cast<DWORD>(used), &written, nullptr);
}

}  // namespace

bool OpenActivityLog(const char* path, bool append) {
    CloseActivityLog();
    // Shared for reading and writing: the administrator may watch it grow, and
    // a copy of this program started to carry on may add to it before this
    // process has ended.
    g_logFile = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return g_logFile != INVALID_HANDLE_VALUE;
}

void CloseActivityLog() {
    if (g_logFile != INVALID_HANDLE_VALUE) CloseHandle(g_logFile);
    g_logFile = INVALID_HANDLE_VALUE;
}

bool ActivityLogIsOpen() { return g_logFile != INVALID_HANDLE_VALUE; }

void LogProgramStart(const char* program) {
    if (g_logFile == INVALID_HANDLE_VALUE) return;
    LogActivity("%s started: %s", program, GetCommandLineA());
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
        LogActivity("Windows %lu.%lu build %lu%s %s", version.dwMajorVersion,
                    version.dwMinorVersion, version.dwBuildNumber & 0xFFFF,
                    version.dwPlatformId == VER_PLATFORM_WIN32_NT ? "" : " (95, 98 or Me)",
                    version.szCSDVersion);
}

void LogActivity(const char* format, ...) {
    if (g_logFile == INVALID_HANDLE_VALUE) return;
    va_list arguments;
    va_start(arguments, format);
    WriteLine(0, format, arguments);
    va_end(arguments);
}

void LogSystemFailure(uint32_t code, const char* format, ...) {
    if (g_logFile == INVALID_HANDLE_VALUE) return;
    va_list arguments;
    va_start(arguments, format);
    WriteLine(code, format, arguments);
    va_end(arguments);
}
