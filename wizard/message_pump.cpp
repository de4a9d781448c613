#include <windows.h>

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "wizard/message_pump.h"
#include "wizard/wizard_state.h"

namespace {
// The wizard's dialogs see their keys (Tab, Enter, Escape) first.
void Dispatch(MSG& msg) {
    HWND dialogs[] = {g_runState.frameDialog, g_wizard.currentPage, g_wizard.buttonBar,
                      g_wizard.headerBand, g_wizard.sidePanel};
    for (HWND dialog : dialogs)
        if (dialog && IsDialogMessageA(dialog, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}
}  // namespace

void PumpMessages(bool wait) {
    MSG msg;
    for (;;) {
        if (!wait && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            // The program is being closed: the wizard leaves, and an
            // installation under way is asked to end as cancelled, never as
            // a success; its step does so at its next check.
            g_wizard.pageResult = kPageResultExit;
            RequestCancel();
            return;
        }
        Dispatch(msg);
        if (g_wizard.pageResult != kPageResultRunning) wait = false;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    }
}

void PumpMessagesUntilQuit() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
}

bool QueueLookDue(unsigned long interval) {
    static DWORD lastLook = 0;
    DWORD now = GetTickCount();
    if (now - lastLook < interval) return false;
    lastLook = now;
    return true;
}

void LookAtQueue() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
}

bool CancelledWhileInstalling() {
    if (QueueLookDue()) PumpMessages(false);
    return g_runState.cancelRequested;
}
