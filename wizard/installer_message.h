// Message boxes of the installer: owned by the wizard frame (or the main window)
// and captioned with the installer title.
#pragma once

enum : unsigned {
    kBoxYesNo = 0x4,
    kBoxOkCancel = 0x1,
    kBoxIconQuestion = 0x20,
    kBoxIconInformation = 0x40,
    kBoxIconError = 0x10,
    kBoxDefaultButton2 = 0x100,
};

int ShowInstallerMessage(const char* text, unsigned style);
