#include "engine/complete_installation.h"

#include <stdint.h>

#include "engine/deferred_files.h"
#include "engine/engine_state.h"
#include "integration/extension_hooks.h"
#include "package/archive_stream.h"

// The integration steps (uninstall log, shortcuts, registry, programs to run)
// join here as they are built; for now the files that wait in temp files are
// placed, or thrown away after a failure, and the archive is closed.
void CompleteInstallation() {
    if (g_engine.installRunning && g_engine.errorState == kErrorNone)
        FinishDeferredFiles();
    else
        DiscardDeferredFiles();
    CloseArchive();
    CallHook(kHookInstallEnd, reinterpret_cast<void*>(static_cast<intptr_t>(g_engine.errorState)));
    g_engine.installRunning = false;
}
