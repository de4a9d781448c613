/*
 * Forwards to the shell's table of calls, doing nothing and answering 0 while an entry is null.
 */
#include "base/shell_calls.h"

ShellCalls g_shellCalls = {};

int ShowShellMessage(const char* text, unsigned style) {
    return g_shellCalls.showMessage ? g_shellCalls.showMessage(text, style) : 0;
}

void PumpPendingMessages() {
    if (g_shellCalls.pumpPendingMessages) g_shellCalls.pumpPendingMessages();
}
