#include "engine/run_installation.h"

#include "engine/complete_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/pre_install_checks.h"

void RunInstallation() {
    if (!BeginInstallation()) return;
    // Each step first honours a cancel requested since the one before (the
    // user interface is asked then), and ends the installation itself when
    // one was requested during its own reads.
    while (InstallStep()) {}
    if (g_engine.installRunning) CompleteInstallation();
}
