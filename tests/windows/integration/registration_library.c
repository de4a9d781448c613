/* A stand-in self-registering component: each entry point appends a line
 * ("register" or "unregister", a blank and the library's own path) to the
 * file named by the environment variable KESTREL_REGISTRATION_LOG. Built a
 * second time with KESTREL_FAULTING_REGISTRATION, whose DllRegisterServer
 * writes through a null pointer after its line. */
#include <windows.h>

static HMODULE g_self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

static void Record(const char* what) {
    char log[MAX_PATH], line[MAX_PATH + 32], self[MAX_PATH];
    DWORD n = GetEnvironmentVariableA("KESTREL_REGISTRATION_LOG", log, sizeof log);
    if (!n || n >= sizeof log) return;
    GetModuleFileNameA(g_self, self, sizeof self);
    wsprintfA(line, "%s %s\r\n", what, self);
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(file, line, lstrlenA(line), &written, NULL);
    CloseHandle(file);
}

HRESULT WINAPI DllRegisterServer(void) {
    Record("register");
#ifdef KESTREL_FAULTING_REGISTRATION
    *(volatile int*)0 = 1;
#endif
    return S_OK;
}

HRESULT WINAPI DllUnregisterServer(void) {
    Record("unregister");
    return S_OK;
}
