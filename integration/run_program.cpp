#include "integration/run_program.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "base/user_interface.h"
#include "system/activity_log.h"

namespace {

// The command line holds at most this many characters: the quoted program, a
// blank and the arguments.
const int kCommandLineCapacity = 520;
const DWORD kWaitPoll = 50;  // milliseconds

bool BuildCommandLine(char* line, const char* program, const char* arguments) {
    const int programLength = lstrlenA(program);
    const int argumentsLength = arguments ? lstrlenA(arguments) : 0;
    const int needed = programLength + 2 + (argumentsLength ? 1 + argumentsLength : 0);
    if (needed >= kCommandLineCapacity) return false;
    line[0] = '"';
    lstrcpyA(line + 1, program);
    lstrcatA(line, "\"");
    if (argumentsLength) {
        lstrcatA(line, " ");
        lstrcatA(line, arguments);
    }
    return true;
}

// Polls for the end of the process, letting the user interface show it is
// not hung between polls; the wait returns as soon as the process ends.
void WaitStayingResponsive(HANDLE process) {
    while (WaitForSingleObject(process, kWaitPoll) == WAIT_TIMEOUT) StayResponsive();
}

}  // namespace

bool RunProgram(const char* program, const char* arguments, bool wait) {
    char line[kCommandLineCapacity];
    if (!BuildCommandLine(line, program, arguments)) return false;

    char previousFolder[MAX_PATH];
    const DWORD previousLength = GetCurrentDirectoryA(MAX_PATH, previousFolder);
    // The program starts in its own folder, where it may look for its files.
    char programFolder[MAX_PATH];
    lstrcpynA(programFolder, program, MAX_PATH);
    char* lastBackslash = nullptr;
    for (char* at = programFolder; *at; at = CharNextA(at))
        if (*at == '\\') lastBackslash = at;
    if (lastBackslash) {
        *lastBackslash = 0;
        SetCurrentDirectoryA(programFolder);
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    const BOOL created =
        CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                       nullptr, &startup, &started);
    if (previousLength && previousLength < MAX_PATH) SetCurrentDirectoryA(previousFolder);
    // The log names the program, never its arguments: those may carry what
    // the user typed on a page.
    if (!created) {
        LogSystemFailure(GetLastError(), "Could not start %s", program);
        return false;
    }
    OwnedHandle process(started.hProcess);
    OwnedHandle thread(started.hThread);
    if (!wait) {
        LogActivity("Started %s", program);
        return true;
    }
    LogActivity("Started %s and waiting for it", program);
    WaitStayingResponsive(process.Get());
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.Get(), &exitCode))
        LogActivity("%s ended with exit code %lu", program, exitCode);
    return true;
}
