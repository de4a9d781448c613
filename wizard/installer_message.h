// Message boxes of the installer: owned by the wizard frame (or the main window)
// and captioned with the installer title.
#pragma once

#include "base/shell_calls.h"  // the box styles

int ShowInstallerMessage(const char* text, unsigned style);

// Asks question (7, question) with Yes and No; on Yes (or when the question is
// empty) shows (7, followUp) for information, unless followUp is 0 or the
// text empty, and returns true. False when the answer is not Yes.
bool ConfirmThenInform(unsigned question, unsigned followUp);
