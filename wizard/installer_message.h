// Message boxes of the installer: owned by the wizard frame (or the main window)
// and captioned with the installer title.
#pragma once

#include "base/shell_calls.h"  // the box styles

int ShowInstallerMessage(const char* text, unsigned style);
