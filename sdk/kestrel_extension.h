/*
 * Kestrel extension libraries: the interface between a setup program and the
 * library its package carries.
 *
 * A setup package may carry one Windows library (DLL) and a block of data for
 * it (manifest keys `plugin` and `plugin-data` of kestrel-pack). The setup
 * program writes the library to a new file in the user's temp folder, loads it
 * from there, and calls up to nine of its exports, found by ORDINAL (1 to 9;
 * the names do not matter, export them NONAME in a .def file). Each hook is
 *
 *     int KESTREL_HOOK Hook(KestrelInstallContext *context, void *argument);
 *
 * called on the setup program's only thread, synchronously: no window message
 * is handled while a hook runs. A library need not export every ordinal; a
 * missing hook answers the default given below. The library is freed and its
 * temp file deleted when the setup program ends.
 *
 * Build the library for the processor of the setup program it ships with
 * (i686 or x86_64): the setup program refuses a library for the other one, or
 * an image that is not a complete DLL, before it installs anything.
 *
 *  Ordinal  Moment                                   Argument            Default  Result
 *  1        right after the library is loaded        NULL                1        ignored
 *  2        just before the library is freed         NULL                1        ignored
 *  3        installation about to start (checks      NULL                1        0: do not start
 *           passed, nothing copied yet)                                           (no error shown)
 *  4        installation ended                       errorState, or -1   1        ignored
 *                                                    when cancelled
 *  5        a file's destination is resolved        KestrelDestination  0        non-zero: the hook
 *                                                                                 wrote the path
 *  6        before an INI value is written          KestrelIniValue     0        ignored
 *  7        before a registry value is written      KestrelRegistryValue 0       ignored
 *  8        before a file edit is written           KestrelFileEdit     0        ignored
 *  9        the installation folder is validated    NULL                0        0 accepts;
 * otherwise (context->installFolder, full path)                                   rejected: see
 * below
 *
 * Hook 9's rejection: the folder page stays and shows message (7, value) of the
 * package's texts, or nothing for -1; at the start of an installation the
 * value becomes the installation's error code and nothing is installed.
 * Hook 4's argument is an integer: read it as (int)(INT_PTR)argument.
 */
#ifndef KESTREL_EXTENSION_H
#define KESTREL_EXTENSION_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The standard Win32 calling convention: the callee removes the arguments. */
#define KESTREL_HOOK __stdcall

enum KestrelHookOrdinal {
    KESTREL_HOOK_LOADED = 1,
    KESTREL_HOOK_UNLOADING = 2,
    KESTREL_HOOK_INSTALL_START = 3,
    KESTREL_HOOK_INSTALL_END = 4,
    KESTREL_HOOK_DESTINATION = 5,
    KESTREL_HOOK_INI_VALUE = 6,
    KESTREL_HOOK_REGISTRY_VALUE = 7,
    KESTREL_HOOK_FILE_EDIT = 8,
    KESTREL_HOOK_FOLDER_CHECK = 9
};

/* Every field is 32 bits in a 32-bit setup program and takes one pointer-sized
 * slot in a 64-bit one: INT_PTR, UINT_PTR and pointers give exactly that. */

/* The setup program's run state, the first argument of every hook. It is
 * brought up to date before every call; keep the pointer only for the call.
 * Text fields point at the setup program's own 260-byte buffers. */
typedef struct KestrelInstallContext {
    HINSTANCE module;         /* the setup program's instance handle */
    HWND mainWindow;          /* NULL before it exists and when unattended */
    HWND frameDialog;         /* the wizard frame dialog */
    UINT_PTR reserved;        /* 0 */
    UINT_PTR pluginDataSize;  /* length of the package's data block for the library */
    const void* pluginData;   /* that block (not NUL-terminated), or NULL */
    INT_PTR variantCount;     /* variants (editions, languages) in the package */
    INT_PTR currentVariant;   /* the selected one, -1 before a selection */
    char* installFolder;      /* the installation folder (260 bytes): with a
                                 trailing backslash at hooks 3, 4 and 5, without
                                 one (except a drive root's, "C:\") at the others */
    char* errorDetail;        /* the text shown in place of %s in error messages */
    INT_PTR preview;          /* non-zero when the package only previews a page */
    INT_PTR restartState;     /* 0 none, 1 restart needed, 16 restart chosen */
    INT_PTR silent;           /* non-zero for an unattended installation */
    INT_PTR errorState;       /* 0, or the error code of the failed installation */
    UINT_PTR systemErrorCode; /* the system error belonging to error code 1000 */
    char* packagePath;        /* full path of the file that holds the package */
} KestrelInstallContext;

/* Hook 5. To choose the file's destination, write the full path (at most
 * capacity - 1 characters) into buffer and answer non-zero; the file then goes
 * there and is not checked for being in use. Answer 0 to leave it alone. */
typedef struct KestrelDestination {
    char* buffer;
    DWORD capacity;           /* 260 */
    const char* relativePath; /* the file's path as written in the package */
} KestrelDestination;

/* Hook 6. The value may be rewritten in place; its buffer holds twice the
 * length of the value as given plus one byte. */
typedef struct KestrelIniValue {
    const char* file; /* the INI file's full path */
    const char* section;
    const char* key;
    char* value;
} KestrelIniValue;

/* Hook 7. type, size and the data may be changed (within the buffer, which
 * holds twice the length of the value as given plus one byte); a changed root,
 * key, name or data address is not used. For REG_SZ, size is the text's length
 * without its terminator; for REG_DWORD it is 4. */
typedef struct KestrelRegistryValue {
    HKEY root;
    const char* key;
    const char* valueName; /* "" for the key's default value */
    DWORD type;            /* REG_SZ or REG_DWORD */
    BYTE* data;
    DWORD size;
} KestrelRegistryValue;

/* Hook 8. position, length and the text may be changed (within the buffer,
 * which holds twice the given length plus one byte); length 0 cancels the
 * write and leaves the file untouched. */
typedef struct KestrelFileEdit {
    const char* file;
    DWORD position;
    char* text;
    DWORD length;
} KestrelFileEdit;

typedef int(KESTREL_HOOK* KestrelHook)(KestrelInstallContext* context, void* argument);

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define KESTREL_STATIC_ASSERT static_assert
#else
#define KESTREL_STATIC_ASSERT _Static_assert
#endif
KESTREL_STATIC_ASSERT(sizeof(KestrelInstallContext) == 16 * sizeof(void*),
                      "sixteen fields, one slot each");
KESTREL_STATIC_ASSERT(sizeof(KestrelRegistryValue) == 6 * sizeof(void*),
                      "six fields, one slot each");
KESTREL_STATIC_ASSERT(sizeof(KestrelFileEdit) == 4 * sizeof(void*), "four fields, one slot each");
#undef KESTREL_STATIC_ASSERT
#endif

#ifdef __cplusplus
}
#endif

#endif
