#include "wizard/run_wizard.h"

#include "wizard/message_pump.h"
#include "wizard/wizard_state.h"

// The page engine is not built yet, and start-up refuses every package that
// would show the wizard before it gets here (see shell/feature_support.h). The
// loop below only keeps the main window alive should that ever change.
void RunWizard() {
    g_wizard.pageResult = kPageResultRunning;
    while (g_wizard.pageResult == kPageResultRunning) PumpMessages(true);
}
