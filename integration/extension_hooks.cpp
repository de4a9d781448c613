#include <windows.h>

#include <string.h>

#include "integration/extension_hooks.h"
#include "base/paths.h"
#include "base/run_state.h"

namespace {

typedef int32_t(WINAPI* HookFunction)(void* context, void* argument);

HMODULE g_hookLibrary = nullptr;
void* g_hookContext = nullptr;
void (*g_refreshContext)() = nullptr;

// Extension libraries have always been handed the folder with its trailing
// backslash once the installation is under way (start, end, destinations),
// and without it at the folder check and the list writes; existing libraries
// join names to it on that understanding, so they get the folder that way
// from the one stored form.
bool SeesFolderWithBackslash(int number) {
    return number == kHookInstallStart || number == kHookInstallEnd ||
           number == kHookDestination;
}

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
    char* folder = g_runState.installFolder;
    if (folder && SeesFolderWithBackslash(number)) {
        char shown[kPathCapacity];
        if (FolderWithBackslash(shown, folder)) strcpy(folder, shown);
    }
    const int32_t answer = hook(g_hookContext, argument);
    // The library may have written the folder it is given, and the stored
    // form never keeps the backslash shown above.
    if (folder) TrimFolder(folder);
    return answer;
}
