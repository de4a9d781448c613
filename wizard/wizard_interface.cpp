/*
 * Fills the UserInterface table with the wizard's handlers, in the order of the table's fields.
 */
#include "wizard/wizard_interface.h"

#include "wizard/disk_prompt.h"
#include "wizard/installer_message.h"
#include "wizard/message_pump.h"
#include "wizard/progress_display.h"

const UserInterface kWizardInterface = {
    AskInBox,
    InformInBox,
    AskForDisk,
    ShowProgressPercent,
    ShowProgressFile,
    ShowProgressInstallTexts,
    CancelledWhileInstalling,
    LookAtQueue,
};
