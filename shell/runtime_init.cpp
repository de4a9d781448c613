#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include "base/memory.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/deferred_files.h"
#include "engine/engine_state.h"
#include "integration/download_folder.h"
#include "package/rotate_sum.h"
#include "shell/main_window.h"
#include "shell/os_version.h"
#include "shell/runtime_init.h"
#include "system/file_system.h"
#include "system/system_library.h"
#include "wizard/link_registry.h"
#include "wizard/wizard_interface.h"

namespace {

struct RunningCopySearch {
    uint32_t moduleSum;
    HWND found;
};

BOOL CALLBACK AskMainWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<RunningCopySearch*>(parameter);
    char className[sizeof kMainWindowClass + 1];
    if (!GetClassNameA(window, className, sizeof className) ||
        lstrcmpA(className, kMainWindowClass) != 0)
        return TRUE;
    DWORD_PTR answer = 0;
    // A hung installer must not hang this one too.
    if (SendMessageTimeoutA(window, kSingleInstanceQuery, 1, 2, SMTO_ABORTIFHUNG, 5000, &answer) &&
        static_cast<uint32_t>(answer) == search->moduleSum) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Another copy of this very installer answers the query with the same sum:
// bring it forward instead of starting a second installation. Every window of
// the class is asked, not only the first one found, so that another product's
// installer running at the same time cannot hide our own running copy.
bool HandOverToRunningCopy(uint32_t moduleSum) {
    RunningCopySearch search = {moduleSum, nullptr};
    EnumWindows(AskMainWindow, reinterpret_cast<LPARAM>(&search));
    HWND other = search.found;
    if (!other) return false;
    HWND popup = GetLastActivePopup(other);
    BringWindowToTop(other);
    if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
    if (popup != other) BringWindowToTop(popup);
    return true;
}

char* NewPathBuffer(size_t size = kPathCapacity) { return static_cast<char*>(AllocateBlock(size)); }

}  // namespace

InitResult InitRuntime(HINSTANCE__* instance) {
    // The unattended road, known only once the package is loaded, puts its
    // own quiet calls in place of these.
    g_userInterface = kWizardInterface;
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
        run.osMask =
            OsMaskFor(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion);
        run.isNt = version.dwPlatformId == VER_PLATFORM_WIN32_NT;
        run.isNt4 = run.isNt && version.dwMajorVersion == 4;
    } else {
        run.osMask = OsMaskFor(0, 0, 0);
    }

    OleInitialize(nullptr);
    run.themeLibrary = LoadSystemLibrary("uxtheme.dll");
    if (run.themeLibrary)
        run.setThemeAppProperties =
            reinterpret_cast<SetThemeAppPropertiesFn>(reinterpret_cast<void*>(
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
    RemoveDownloadFolder();
    // An installation whose start failed after the table of waiting files was
    // made never reaches its completion, which would otherwise free it.
    DiscardDeferredFiles();
    ForgetMadeFolders();
    FreeBlock(run.packagePath);
    FreeBlock(run.volumePath);
    FreeBlock(run.installFolder);
    FreeBlock(engine.destinationPath);
    FreeBlock(engine.tempPath);
    FreeBlock(engine.errorDetail);
    FreeBlock(engine.uninstallerPath);
    run.packagePath = run.volumePath = run.installFolder = nullptr;
    engine.destinationPath = engine.tempPath = engine.errorDetail = engine.uninstallerPath =
        nullptr;
    if (run.richEditLibrary) FreeLibrary(static_cast<HMODULE>(run.richEditLibrary));
    run.richEditLibrary = nullptr;
    ClearLinks();
    if (run.themeLibrary) FreeLibrary(static_cast<HMODULE>(run.themeLibrary));
    run.themeLibrary = nullptr;
    run.setThemeAppProperties = nullptr;
    OleUninitialize();
}
