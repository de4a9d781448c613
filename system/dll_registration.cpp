#include "system/dll_registration.h"

#include <windows.h>

#include "system/guarded_call.h"

void CallDllRegistration(const char* path, bool registering) {
    // A library on a missing drive or with a missing dependency must not stop
    // the installation with a box of the system's own.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (HMODULE library = LoadLibraryA(path)) {
        if (FARPROC entry =
                GetProcAddress(library, registering ? "DllRegisterServer" : "DllUnregisterServer"))
            CallGuarded(reinterpret_cast<void*>(entry));
        FreeLibrary(library);
    }
    SetErrorMode(previousMode);
}
