#include <windows.h>

#include <string.h>

#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/extension_library.h"
#include "engine/temp_files.h"
#include "integration/extension_hooks.h"
#include "package/extension_image.h"
#include "package/setup_package.h"
#include "system/restart_operations.h"

namespace {

#ifdef _WIN64
const uint16_t kRuntimeMachine = kPeMachineAmd64;
#else
const uint16_t kRuntimeMachine = kPeMachineI386;
#endif

InstallContext g_context;
HMODULE g_library = nullptr;
char g_libraryPath[kPathCapacity];  // the temp file to delete at the end; "" when none

void RefreshContext() {
    const RunState& run = g_runState;
    InstallContext& c = g_context;
    c.module = run.instance;
    c.mainWindow = run.mainWindow;
    c.frameDialog = run.frameDialog;
    c.reserved = 0;
    c.pluginDataSize = g_package.extensionData.length;
    c.pluginData = g_package.extensionData.data;
    c.variantCount = g_package.variantCount;
    c.currentVariant = run.currentVariant;
    c.installFolder = run.installFolder;
    c.errorDetail = g_engine.errorDetail;
    c.preview = run.preview;
    c.restartState = run.restartState;
    c.silent = run.silent;
    c.errorState = g_engine.errorState;
    c.systemErrorCode = g_engine.systemErrorCode;
    c.packagePath = run.packagePath;
}

void FreeImage() {
    SetupPackage& p = g_package;
    FreeBlock(p.extensionBlock.data);
    p.extensionBlock.data = nullptr;
    p.extensionBlock.length = 0;
    p.extensionImage = nullptr;
    p.extensionImageLength = 0;
}

bool WriteImage(HANDLE file, const uint8_t* image, uint32_t length) {
    DWORD written = 0;
    return WriteFile(file, image, length, &written, nullptr) && written == length;
}

// True when the file behind `file` holds exactly the image: between closing
// the writing handle and opening this one, another program of the user could
// have replaced the file.
bool HoldsImage(HANDLE file, const uint8_t* image, uint32_t length) {
    uint8_t buffer[4096];
    uint32_t done = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) return done == length;
        if (got > length - done || memcmp(buffer, image + done, got) != 0) return false;
        done += got;
    }
}

// Writes the image to a new temp file and loads it from there. The file is
// never open to other writers: the creating handle shares nothing, and the
// reading handle that replaces it shares reading only until the library is
// loaded (the system's loader maps it then, which keeps writers out).
HMODULE WriteAndLoad(const uint8_t* image, uint32_t length) {
    {
        OwnedHandle out(CreateTempFile(g_libraryPath, "tmp%d.tmp"));
        if (!out.IsValid() || !WriteImage(out.Get(), image, length)) return nullptr;
    }
    OwnedHandle held(CreateFileA(g_libraryPath, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.IsValid()) return nullptr;
    if (!HoldsImage(held.Get(), image, length)) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    // By full path, and with the library's own folder searched first for what
    // it imports, never the current folder first.
    return LoadLibraryExA(g_libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

ExtensionLoadResult LoadExtensionLibrary() {
    const SetupPackage& p = g_package;
    if (!p.extensionImage) return kExtensionNone;
    ExtensionLoadResult result = kExtensionLoaded;
    switch (CheckExtensionImage(p.extensionImage, p.extensionImageLength, kRuntimeMachine)) {
    case kExtensionImageValid:
        g_library = WriteAndLoad(p.extensionImage, p.extensionImageLength);
        if (!g_library) {
            g_engine.systemErrorCode = GetLastError();
            result = kExtensionNotLoaded;
        }
        break;
    case kExtensionImageDamaged: result = kExtensionDamaged; break;
    case kExtensionImageOtherMachine: result = kExtensionOtherMachine; break;
    }
    FreeImage();
    if (result != kExtensionLoaded) return result;
    AttachHookLibrary(g_library, &g_context, RefreshContext);
    CallHook(kHookLoaded, nullptr);
    return kExtensionLoaded;
}

void UnloadExtensionLibrary() {
    if (g_library) {
        CallHook(kHookUnloading, nullptr);
        AttachHookLibrary(nullptr, nullptr);
        FreeLibrary(g_library);
        g_library = nullptr;
    }
    if (g_libraryPath[0] && !DeleteFileA(g_libraryPath) &&
        GetFileAttributesA(g_libraryPath) != INVALID_FILE_ATTRIBUTES)
        ScheduleAtRestart(nullptr, g_libraryPath);
    g_libraryPath[0] = 0;
}
