#include "wizard/message_pump.h"
#include "wizard/wizard_state.h"

// The page engine is not built yet: until it is, the wizard road shows the main
// window and waits until the user closes it, which gives the Exit result.
void RunWizard() {
    g_wizard.pageResult = kPageResultRunning;
    while (g_wizard.pageResult == kPageResultRunning) PumpMessages(true);
}
