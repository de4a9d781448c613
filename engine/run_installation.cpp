#include "engine/run_installation.h"

#include "base/shell_calls.h"
#include "engine/complete_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/pre_install_checks.h"

void RunInstallation() {
    if (!BeginInstallation()) return;
    // No window of our own exists, but the system may still send messages to
    // the thread (a request to close among them); they are handled between
    // files, now and then.
    while (InstallStep()) {
        PumpPendingMessages();
        if (!g_engine.installRunning) return;  // cancelled: already cleaned up
    }
    // A quit handled inside the last step's reads has cleaned up already.
    if (g_engine.installRunning) CompleteInstallation();
}
