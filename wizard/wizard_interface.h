// The wizard's side of the user interface calls (base/user_interface.h):
// message boxes owned by the wizard frame, the disk prompt, the Progress
// page, and the message pump that keeps Cancel live. Start-up uses it for
// every road that may show a window (the wizard, the continuation after a
// restart, the messages of a load that failed).
#pragma once

#include "base/user_interface.h"

extern const UserInterface kWizardInterface;
