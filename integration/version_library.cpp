/*
 * Loads version.dll once through LoadSystemLibrary and keeps its four function pointers in one
 * shared table, which later calls reuse.
 */
#include "integration/version_library.h"

#include "system/system_library.h"

namespace {
VersionLibrary g_version = {};
bool g_versionTried = false;

template <typename F>
void Resolve(HMODULE library, const char* name, F* function) {
    *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}
}  // namespace

const VersionLibrary* GetVersionLibrary() {
    if (!g_versionTried) {
        // Set before loading, so a missing library is looked for once only and later calls return
        // null without retrying.
        g_versionTried = true;
        HMODULE library = LoadSystemLibrary("version.dll");
        if (library) {
            Resolve(library, "GetFileVersionInfoA", &g_version.getFileVersionInfo);
            Resolve(library, "GetFileVersionInfoSizeA", &g_version.getFileVersionInfoSize);
            Resolve(library, "VerQueryValueA", &g_version.verQueryValue);
            Resolve(library, "VerFindFileA", &g_version.verFindFile);
        }
    }
    // Availability rests on the first function alone; the other pointers may still be null.
    return g_version.getFileVersionInfo ? &g_version : nullptr;
}
