#include <windows.h>

#include "engine/installation.h"
#include "engine/pre_install_checks.h"
#include "wizard/message_pump.h"

void RunInstallation() {
    if (!BeginInstallation()) return;
    while (InstallStep()) {
        // No window of our own exists, but the system may still send messages
        // to the thread; they are handled between files, now and then.
        if (!QueueLookDue()) continue;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    CompleteInstallation();
}
