// The few calls that lower layers make into the layers above them: a message
// box and the message pump for the user interface, and the default-folder
// lookup, which reads the registry and INI files, for the package loader. The
// shell fills the table at start; until then, and in builds without windows
// (tests, fuzzing, the authoring tool), a call does nothing: a question counts
// as declined, and a variant's default folder is taken as written.
#pragma once
#include <stdint.h>

// Message box styles, as the system spells them.
enum : unsigned {
    kBoxYesNo = 0x4,
    kBoxOkCancel = 0x1,
    kBoxIconQuestion = 0x20,
    kBoxIconInformation = 0x40,
    kBoxIconError = 0x10,
    kBoxDefaultButton2 = 0x100,
};

struct ShellCalls {
    // Shows an installer message box; returns the button chosen.
    int (*showMessage)(const char* text, unsigned style);
    // Handles the pending window messages when a look at the queue is due.
    void (*pumpPendingMessages)();
    // Leaves the default folder of the variant text record in
    // g_runState.installFolder.
    void (*computeDefaultFolder)(const uint8_t* variantTexts);
};

extern ShellCalls g_shellCalls;

// The calls through the table; 0 (no button) when no user interface is there.
int ShowShellMessage(const char* text, unsigned style);
void PumpPendingMessages();
