// The calls into a package's extension library: nine numbered moments at which
// the library may observe, veto or rewrite a step. Without a library (or when
// it lacks the export) every call answers the moment's default, so callers can
// call unconditionally.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct HKEY__;  // a registry key handle, as the Win32 headers spell it
struct HWND__;
struct HINSTANCE__;

enum HookNumber : int {
    kHookLoaded = 1,         // argument null; default 1; result ignored
    kHookUnloading = 2,      // argument null; default 1; result ignored
    kHookInstallStart = 3,   // argument null; default 1; 0 = do not start
    kHookInstallEnd = 4,     // argument errorState (-1 cancel); default 1; ignored
    kHookDestination = 5,    // argument DestinationHookBlock*; default 0
    kHookIniWrite = 6,       // argument IniHookBlock*; default 0; result ignored
    kHookRegistryWrite = 7,  // argument RegistryHookBlock*; default 0; result ignored
    kHookFileEdit = 8,       // argument FileEditHookBlock*; default 0; result ignored
    kHookFolderCheck = 9,    // argument null; default 0 = accept
};

// The block of run state every hook receives as its first argument: sixteen
// fields in this order, each 32 bits in the 32-bit runtime and one pointer-sized
// slot in the 64-bit runtime. The installer refreshes it before every call, so
// a hook always sees current values; text fields point at the run's own
// buffers (260 bytes each).
struct InstallContext {
    HINSTANCE__* module;
    HWND__* mainWindow;   // null before it exists and when unattended
    HWND__* frameDialog;  // the wizard frame
    uintptr_t reserved;   // always 0
    // Named as in sdk/kestrel_extension.h, which extension authors build on.
    uintptr_t pluginDataSize;
    const void* pluginData;  // the package's data block for the library, or null
    intptr_t variantCount;
    intptr_t currentVariant;
    char* installFolder;
    char* errorDetail;
    intptr_t preview;
    intptr_t restartState;
    intptr_t silent;
    intptr_t errorState;
    uintptr_t systemErrorCode;
    char* packagePath;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(InstallContext) == 64 && offsetof(InstallContext, pluginData) == 20 &&
                  offsetof(InstallContext, installFolder) == 32 &&
                  offsetof(InstallContext, errorState) == 52 &&
                  offsetof(InstallContext, packagePath) == 60,
              "the 32-bit install context is sixteen packed 32-bit fields");
#else
static_assert(sizeof(InstallContext) == 128 && offsetof(InstallContext, pluginData) == 40 &&
                  offsetof(InstallContext, installFolder) == 64 &&
                  offsetof(InstallContext, errorState) == 104 &&
                  offsetof(InstallContext, packagePath) == 120,
              "the 64-bit install context holds one field per pointer-sized slot");
#endif

// Hook 5: a non-zero answer means the library has written the file's
// destination into `buffer`, and destination resolution stops there.
struct DestinationHookBlock {
    char* buffer;              // the destination buffer, writable
    uint32_t capacity;         // its size in bytes (260)
    const char* relativePath;  // the entry's relative path
};

// The argument blocks of hooks 6 to 8 are read back after the call: a library
// may rewrite the value, text or data in place within its buffer (which holds
// twice the expanded length plus one byte) and change the fields named below.
// Every field is 32 bits in the 32-bit runtime; in the 64-bit runtime the
// fields take the same order, each in a slot of pointer size.

// Hook 6, before an INI value is written. Read back: the value buffer.
struct IniHookBlock {
    const char* file;  // the INI file's full path
    const char* section;
    const char* key;
    char* value;
};

// Hook 7, before a registry value is written. Read back: type, size and the
// data buffer; a changed root, key, name or buffer address is not used.
struct RegistryHookBlock {
    HKEY__* root;
    const char* key;
    const char* valueName;  // "" = the key's default value
    uint32_t type;          // REG_SZ or REG_DWORD
    uint8_t* data;
    uint32_t size;  // REG_SZ: the text's length without its terminator
};

// Hook 8, before a file edit is written. Read back: position, length and the
// text buffer; length 0 cancels the edit.
struct FileEditHookBlock {
    const char* file;
    uint32_t position;
    char* text;
    uint32_t length;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(IniHookBlock) == 16 && sizeof(RegistryHookBlock) == 24 &&
                  sizeof(FileEditHookBlock) == 16,
              "hook blocks of the 32-bit runtime are packed 32-bit fields");
#else
static_assert(sizeof(IniHookBlock) == 32 && sizeof(RegistryHookBlock) == 48 &&
                  sizeof(FileEditHookBlock) == 32,
              "hook blocks of the 64-bit runtime hold one field per pointer-sized slot");
#endif
static_assert(offsetof(RegistryHookBlock, type) == 3 * sizeof(void*) &&
                  offsetof(RegistryHookBlock, data) == 4 * sizeof(void*) &&
                  offsetof(RegistryHookBlock, size) == 5 * sizeof(void*),
              "registry hook block fields at their slots");
static_assert(offsetof(FileEditHookBlock, position) == sizeof(void*) &&
                  offsetof(FileEditHookBlock, text) == 2 * sizeof(void*) &&
                  offsetof(FileEditHookBlock, length) == 3 * sizeof(void*),
              "file-edit hook block fields at their slots");

// The library's answer for `number` with `argument`, or the default of that
// number when no library is attached or it does not export the ordinal.
int32_t CallHook(int number, void* argument);

// Attaches the loaded library (null detaches it) and the address handed to
// every hook as its first argument (the install context). `refresh`, when
// given, is called before every hook to bring the context up to date. Called
// by the library's loader and unloader only.
void AttachHookLibrary(void* library, void* context, void (*refresh)() = nullptr);
