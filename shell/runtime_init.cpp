#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "engine/engine_state.h"
#include "package/rotate_sum.h"
#include "shell/memory.h"
#include "shell/os_version.h"
#include "shell/run_state.h"
#include "shell/runtime_init.h"
#include "shell/system_library.h"
#include "shell/main_window.h"

namespace {

// Another copy of this very installer answers the query with the same sum:
// bring it forward instead of starting a second installation.
bool HandOverToRunningCopy(uint32_t moduleSum) {
    HWND other = FindWindowA(kMainWindowClass, nullptr);
    if (!other) return false;
    LRESULT answer = SendMessageA(other, kSingleInstanceQuery, 1, 2);
    if (static_cast<uint32_t>(answer) != moduleSum) return false;
    HWND popup = GetLastActivePopup(other);
    BringWindowToTop(other);
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    if (popup != other) BringWindowToTop(popup);
    return true;
}

char* NewPathBuffer(size_t size = kPathCapacity) {
    return static_cast<char*>(AllocateBlock(size));
}

}  // namespace

InitResult InitRuntime(HINSTANCE__* instance) {
    RunState& run = g_runState;
    run.packagePath = NewPathBuffer();
    if (!run.packagePath) return kInitNoMemory;
    GetModuleFileNameA(nullptr, run.packagePath, kPathCapacity);
    run.packagePath[kPathCapacity - 1] = 0;
    run.moduleSum = RotateSumString(run.packagePath, 0);
    if (HandOverToRunningCopy(run.moduleSum)) {
        FreeBlock(run.packagePath);
        run.packagePath = nullptr;
        return kInitHandedOver;
    }
    run.currentVariant = -1;
    run.instance = instance;
    run.launchChecked = true;

    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;  // 148
    if (GetVersionExA(&version)) {
        run.osMask = OsMaskFor(version.dwPlatformId, version.dwMajorVersion,
                               version.dwMinorVersion);
        run.isNt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
        run.isNt4 = run.isNt && version.dwMajorVersion == 4;
    } else {
        run.osMask = OsMaskFor(0, 0, 0);
    }

    OleInitialize(nullptr);
    run.themeLibrary = LoadSystemLibrary("uxtheme.dll");
    if (run.themeLibrary)
        run.setThemeAppProperties = reinterpret_cast<SetThemeAppPropertiesFn>(reinterpret_cast<void*>(
            GetProcAddress(static_cast<HMODULE>(run.themeLibrary), "SetThemeAppProperties")));
    InitCommonControls();
    run.richEditLibrary = LoadSystemLibrary("RICHED20.DLL");
    run.richEdit20 = run.richEditLibrary != nullptr;
    if (!run.richEditLibrary) run.richEditLibrary = LoadSystemLibrary("RICHED32.DLL");

    run.volumePath = NewPathBuffer();
    run.installFolder = NewPathBuffer();
    EngineState& engine = g_engine;
    engine.destinationPath = NewPathBuffer(kDestinationCapacity);
    engine.tempPath = NewPathBuffer();
    engine.errorDetail = NewPathBuffer();
    engine.uninstallerPath = NewPathBuffer();
    if (run.volumePath && run.installFolder && engine.destinationPath && engine.tempPath &&
        engine.errorDetail && engine.uninstallerPath)
        return kInitReady;
    ReleaseRuntime();
    return kInitNoMemory;
}

void ReleaseRuntime() {
    RunState& run = g_runState;
    EngineState& engine = g_engine;
    FreeBlock(run.packagePath);
    FreeBlock(run.volumePath);
    FreeBlock(run.installFolder);
    FreeBlock(engine.destinationPath);
    FreeBlock(engine.tempPath);
    FreeBlock(engine.errorDetail);
    FreeBlock(engine.uninstallerPath);
    run.packagePath = run.volumePath = run.installFolder = nullptr;
    engine.destinationPath = engine.tempPath = engine.errorDetail = engine.uninstallerPath = nullptr;
    if (run.richEditLibrary) FreeLibrary(static_cast<HMODULE>(run.richEditLibrary));
    run.richEditLibrary = nullptr;
    if (run.themeLibrary) FreeLibrary(static_cast<HMODULE>(run.themeLibrary));
    run.themeLibrary = nullptr;
    run.setThemeAppProperties = nullptr;
    OleUninitialize();
}
