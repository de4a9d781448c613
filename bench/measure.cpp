// Runs a program to its end and prints its wall time, exit code and peak
// memory, as Windows accounts them:  measure.exe PROGRAM [ARGUMENTS...]
// Output: "seconds=<s> exit=<code> peak_working_set_kb=<n> peak_private_kb=<n>"
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: measure PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    // Only the program is quoted. The arguments are joined as given, so an argument containing a
    // space reaches the child as several arguments.
    std::string line = "\"" + std::string(argv[1]) + "\"";
    for (int i = 2; i < argc; ++i) line += " " + std::string(argv[i]);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // The clock starts before CreateProcessA and stops after the wait, so the seconds include
    // process start-up and exit.
    QueryPerformanceCounter(&start);
    // The command-line buffer is passed as writable memory, because CreateProcessA may modify it.
    if (!CreateProcessA(argv[1], &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "measure: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    // The peak counters are still readable after the child exits, because its handle is still
    // open.
    K32GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory);
    // Bytes are divided by 1024, rounding down, so 5000 bytes prints 4.
    printf("seconds=%.3f exit=%ld peak_working_set_kb=%lu peak_private_kb=%lu\n",
           double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), long(code),
           static_cast<unsigned long>(memory.PeakWorkingSetSize / 1024),
           static_cast<unsigned long>(memory.PeakPagefileUsage / 1024));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Returns 0 whatever the child's exit code, which appears only in the printed line.
    return 0;
}
