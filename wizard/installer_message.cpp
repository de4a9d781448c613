/*
 * Shows message boxes owned by the wizard frame, or by the main window when there is no frame,
 * with the installer title as the caption.
 */
#include <windows.h>

#include "base/run_state.h"
#include "package/variant_texts.h"
#include "wizard/installer_message.h"

int ShowInstallerMessage(const char* text, unsigned style) {
    HWND owner = g_runState.frameDialog ? g_runState.frameDialog : g_runState.mainWindow;
    return MessageBoxA(owner, text, LookupMessage(kMsgInstallerTitle), style);
}

bool ConfirmThenInform(unsigned question, unsigned followUp, bool noByDefault) {
    const char* asked = LookupMessage(kSectionGeneral, question);
    // An empty question counts as Yes.
    if (asked[0] && !AskInBox(asked, noByDefault)) return false;
    // A followUp of 0 skips the lookup, and an empty text shows nothing.
    const char* notice = followUp ? LookupMessage(kSectionGeneral, followUp) : "";
    if (notice[0]) ShowInstallerMessage(notice, kBoxIconInformation);
    return true;
}

bool AskInBox(const char* question, bool noByDefault) {
    unsigned style = kBoxYesNo | kBoxIconQuestion;
    if (noByDefault) style |= kBoxDefaultButton2;
    return ShowInstallerMessage(question, style) == IDYES;
}

void InformInBox(const char* text, bool error) {
    ShowInstallerMessage(text, error ? kBoxIconError : kBoxIconInformation);
}
