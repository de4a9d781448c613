/* A program that records how it was started: appends its own file name and
 * the rest of its command line as one line to the file named by the
 * environment variable KESTREL_LAUNCH_LOG, and ends. The tests start it as
 * an installed program and register it as the open command of a document
 * type. */
#include <windows.h>

static const char* Arguments(const char* line) {
    int quoted = 0;
    for (; *line; ++line) {
        if (*line == '"') quoted = !quoted;
        if (*line == ' ' && !quoted) break;
    }
    while (*line == ' ') ++line;
    return line;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR unused, int show) {
    (void)instance, (void)previous, (void)unused, (void)show;
    char log[MAX_PATH], self[MAX_PATH], line[2048];
    DWORD n = GetEnvironmentVariableA("KESTREL_LAUNCH_LOG", log, sizeof log);
    if (!n || n >= sizeof log) return 1;
    GetModuleFileNameA(NULL, self, sizeof self);
    const char* name = self;
    for (const char* at = self; *at; ++at)
        if (*at == '\\') name = at + 1;
    wsprintfA(line, "%s|%.1900s\r\n", name, Arguments(GetCommandLineA()));
    /* Several recorders may finish at once: the file is opened for
     * appending, and retried while another one holds it. */
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written;
            WriteFile(file, line, lstrlenA(line), &written, NULL);
            CloseHandle(file);
            return 0;
        }
        Sleep(10);
    }
    return 2;
}
