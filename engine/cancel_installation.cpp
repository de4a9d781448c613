#include "engine/cancel_installation.h"

#include <stdint.h>

#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/deferred_files.h"
#include "engine/downloads.h"
#include "engine/engine_state.h"
#include "integration/extension_hooks.h"
#include "package/archive_stream.h"
#include "package/message_ids.h"

void RequestCancel() {
    if (g_engine.installRunning || g_engine.checkingPackage) g_runState.cancelRequested = true;
}

bool HonourCancelRequest() {
    if (!CancelRequested()) return false;
    AbandonInstallation();
    return true;
}

bool InstallationStopped() { return !g_engine.installRunning || CancelRequested(); }

void CancelInstallation() {
    CloseArchive();
    if (g_engine.installRunning)
        CallHook(kHookInstallEnd, reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
    // Files waiting for the end of the loop belong to an installation that
    // will not finish: none of them may reach its destination.
    DiscardDeferredFiles();
    EndDownloads();
    g_engine.installRunning = false;
}

void AbandonInstallation() {
    if (!g_engine.installRunning) return;
    // A failure that happened already is what the run reports; otherwise the
    // run was cancelled, which is never success.
    if (g_engine.errorState == kErrorNone) SetInstallError(kErrorCancelled, nullptr);
    g_runState.abandoned = true;
    CancelInstallation();
}
