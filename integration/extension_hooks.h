// The calls into a package's extension library: nine numbered moments at which
// the library may observe, veto or rewrite a step. Without a library (or when
// it lacks the export) every call answers the moment's default, so callers can
// call unconditionally.
#pragma once
#include <stdint.h>

enum HookNumber : int {
    kHookLoaded = 1,         // argument null; default 1; result ignored
    kHookUnloading = 2,      // argument null; default 1; result ignored
    kHookInstallStart = 3,   // argument null; default 1; 0 = do not start
    kHookInstallEnd = 4,     // argument errorState (-1 cancel); default 1; ignored
    kHookDestination = 5,    // argument DestinationHookBlock*; default 0
    kHookIniWrite = 6,       // default 0
    kHookRegistryWrite = 7,  // default 0
    kHookFileEdit = 8,       // default 0
    kHookFolderCheck = 9,    // argument null; default 0 = accept
};

// Hook 5: a non-zero answer means the library has written the file's
// destination into `buffer`, and destination resolution stops there.
struct DestinationHookBlock {
    char* buffer;              // the destination buffer, writable
    uint32_t capacity;         // its size in bytes (260)
    const char* relativePath;  // the entry's relative path
};

// The library's answer for `number` with `argument`, or the default of that
// number when no library is attached or it does not export the ordinal.
int32_t CallHook(int number, void* argument);

// Attaches the loaded library (null detaches it) and the address handed to
// every hook as its first argument (the install context). Called by the
// library's loader and unloader only.
void AttachHookLibrary(void* library, void* context);
