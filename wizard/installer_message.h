// Message boxes of the installer: owned by the wizard frame (or the main window)
// and captioned with the installer title.
#pragma once

// Message box styles, as the system spells them.
enum : unsigned {
    kBoxYesNo = 0x4,
    kBoxOkCancel = 0x1,
    kBoxIconQuestion = 0x20,
    kBoxIconInformation = 0x40,
    kBoxIconError = 0x10,
    kBoxIconWarning = 0x30,
    kBoxDefaultButton2 = 0x100,
};

int ShowInstallerMessage(const char* text, unsigned style);

// Asks question (7, question) with Yes and No (No the default button when
// `noByDefault`); on Yes (or when the question is empty) shows (7, followUp)
// for information, unless followUp is 0 or the text empty, and returns true.
// False when the answer is not Yes.
bool ConfirmThenInform(unsigned question, unsigned followUp, bool noByDefault);

// The ask and inform calls of the user interface (base/user_interface.h):
// a Yes/No box with the question icon, and an OK box with the error or the
// information icon.
bool AskInBox(const char* question, bool noByDefault);
void InformInBox(const char* text, bool error);
