#include "wizard/disk_prompt.h"

#include <windows.h>

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "package/variant_texts.h"
#include "wizard/installer_message.h"
#include "wizard/number_format.h"
#include "wizard/wizard_state.h"

bool AskForDisk(int diskNumber) {
    char text[1024];
    FormatWithNumber(text, sizeof text, LookupMessage(kSectionGeneral, kTextInsertDisk),
                     diskNumber);
    return ShowInstallerMessage(text, kBoxOkCancel | kBoxIconInformation) == IDOK;
}

bool StopAtDiskPrompt() {
    // No follow-up notice: the user has just chosen to stop, and the end of
    // the run reports the cancellation.
    if (!ConfirmThenInform(kTextCancelInstalling, 0)) return false;
    g_wizard.pageResult = kPageResultExit;
    SetInstallError(kErrorCancelled, nullptr);
    CancelInstallation();
    g_runState.abandoned = true;
    return true;
}
