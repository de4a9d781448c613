#include "shell/unattended_interface.h"

#include "base/run_state.h"
#include "wizard/disk_prompt.h"
#include "wizard/installer_message.h"
#include "wizard/message_pump.h"

namespace {

// With no window on screen nothing waits to be repainted and there is no
// Cancel button: the queue only ever carries a request to close, which a look
// once a second still answers in good time. At the wizard's rate the looks
// would cost about one round trip in fifty per small file installed.
const unsigned long kWindowlessQueueLookInterval = 1000;  // milliseconds

// The system may still send messages to the thread, a request to close among
// them (the pump records it as a cancel request); an extension library may
// have windows of its own.
bool CancelledByQuit() {
    if (QueueLookDue(kWindowlessQueueLookInterval)) PumpMessages(false);
    return g_runState.cancelRequested;
}

}  // namespace

// Messages and progress go nowhere: those calls stay empty.
const UserInterface kUnattendedInterface = {
    AskInBox, nullptr, AskForDisk, nullptr, nullptr, nullptr, CancelledByQuit, LookAtQueue,
};
