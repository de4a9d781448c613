#include "wizard/disk_prompt.h"

#include <windows.h>

#include "engine/cancel_installation.h"
#include "package/variant_texts.h"
#include "wizard/installer_message.h"
#include "wizard/number_format.h"
#include "wizard/wizard_state.h"

bool AskForDisk(int diskNumber) {
    char text[1024];
    FormatWithNumber(text, sizeof text, LookupMessage(kSectionGeneral, kTextInsertDisk),
                     diskNumber);
    if (ShowInstallerMessage(text, kBoxOkCancel | kBoxIconInformation) == IDOK) return true;
    // No follow-up notice: the user has just chosen to stop, and the end of
    // the run reports the cancellation.
    if (!ConfirmThenInform(kTextCancelInstalling, 0, true)) return true;
    g_wizard.pageResult = kPageResultExit;
    RequestCancel();
    return false;
}
