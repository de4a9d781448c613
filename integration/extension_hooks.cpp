#include <windows.h>

#include "integration/extension_hooks.h"
#include "base/paths.h"
#include "base/run_state.h"

namespace {

typedef int32_t(WINAPI* HookFunction)(void* context, void* argument);

HMODULE g_hookLibrary = nullptr;
void* g_hookContext = nullptr;
void (*g_refreshContext)() = nullptr;

int32_t DefaultAnswer(int number) {
    return number >= kHookLoaded && number <= kHookInstallEnd ? 1 : 0;
}

}  // namespace

void AttachHookLibrary(void* library, void* context, void (*refresh)()) {
    g_hookLibrary = static_cast<HMODULE>(library);
    g_hookContext = context;
    g_refreshContext = refresh;
}

int32_t CallHook(int number, void* argument) {
    if (!g_hookLibrary) return DefaultAnswer(number);
    // Looked up at every call rather than cached: there is then nothing to
    // forget when the library is detached.
    FARPROC entry = GetProcAddress(g_hookLibrary, MAKEINTRESOURCEA(number));
    if (!entry) return DefaultAnswer(number);
    if (g_refreshContext) g_refreshContext();
    HookFunction hook = reinterpret_cast<HookFunction>(reinterpret_cast<void*>(entry));
    const int32_t answer = hook(g_hookContext, argument);
    // The library may have written the installation folder it is given.
    if (g_runState.installFolder) TrimFolder(g_runState.installFolder);
    return answer;
}
