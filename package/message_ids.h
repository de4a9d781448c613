// Names for the texts of a package and for the installation's error codes.
// Every text is a (section, index) pair of the variant's message sections; an
// installation failure is recorded as the index of its message in the general
// section, so an error code and its message are the same number. The runtime
// and kestrel-pack (which names and writes the texts) both use these names.
#pragma once
#include <stdint.h>

struct MessageId {
    uint32_t section;
    uint32_t index;
};

enum MessageSection : uint32_t {
    kSectionWelcome = 0,
    kSectionInformation = 1,
    kSectionLicence = 2,
    kSectionFolder = 3,
    kSectionConfirmation = 4,
    kSectionProgress = 5,
    kSectionEnd = 6,
    kSectionGeneral = 7,
    kSectionButtons = 8,
    kSectionVersionChoice = 10,
};

// The installation's failure (EngineState::errorState). Positive values are
// indexes into the general section.
enum InstallError : int {
    kErrorNone = 0,
    kErrorDeclined = -1,  // the user said no to a question; no text of its own
    kErrorInvalidFolder = 5,
    kErrorFileInUse = 10,
    kErrorNotEnoughSpace = 11,
    kErrorOutOfMemory = 12,
    kErrorCancelled = 15,
    kErrorCannotOpen = 16,
    kErrorCannotCreate = 17,
    kErrorUnreadable = 18,
    kErrorCannotWrite = 19,
    kErrorDiskFull = 20,
    kErrorDataMismatch = 21,
    kErrorAccessDenied = 22,
    kErrorInvalidData = 31,
    kErrorRequiredFile = 35,
    // The package's digest does not match its bytes (package_digest.h): the
    // setup program or one of its volumes is damaged or cut short.
    kErrorPackageDamaged = 36,
    kErrorSystem = 1000,  // shown with the system's own text for systemErrorCode
};

// The other texts of the general section: titles and questions.
enum GeneralText : uint32_t {
    kTextInstallerTitle = 0,
    kTextBrowseTitle = 1,
    kTextChecking = 4,
    kTextCreateFolder = 6,
    kTextOverwriteWriteProtected = 7,
    kTextCancelInstalling = 13,
    kTextExitWizard = 14,
    kTextInsertDisk = 28,
    kTextReplaceNewer = 29,
    kTextReplaceLanguage = 30,
    kTextDataErrorQuestion = 32,
    kTextRunQuestion = 33,
    kTextViewQuestion = 34,
};

enum ButtonText : uint32_t {
    kButtonBack = 0,
    kButtonNext = 1,
    kButtonExit = 2,
    kButtonStart = 3,
    kButtonOk = 4,
    kButtonCancel = 5,
    kButtonRestart = 6,
};

enum ProgressText : uint32_t {
    kProgressSubtitle = 1,
    kProgressFileLabel = 2,
    kProgressText = 3,
    kProgressDownloadSubtitle = 4,
    kProgressDownloadText = 5,
};
enum FolderText : uint32_t {
    kFolderNeededLabel = 6,
    kFolderAvailableLabel = 7,
    kFolderMegabytes = 8,  // one %d: a number of megabytes
};
enum EndText : uint32_t {
    kEndRestartQuestion = 8,
    // The End page's subtitle after a failed or cancelled installation, in
    // place of the one that announces success.
    kEndFailureSubtitle = 10,
};

constexpr MessageId kMsgInstallerTitle = {kSectionGeneral, kTextInstallerTitle};
constexpr MessageId kMsgCreateFolder = {kSectionGeneral, kTextCreateFolder};
constexpr MessageId kMsgWriteProtected = {kSectionGeneral, kTextOverwriteWriteProtected};
constexpr MessageId kMsgNewerVersion = {kSectionGeneral, kTextReplaceNewer};
constexpr MessageId kMsgOtherLanguage = {kSectionGeneral, kTextReplaceLanguage};
constexpr MessageId kMsgInvalidData = {kSectionGeneral, kErrorInvalidData};
constexpr MessageId kMsgDataErrorQuestion = {kSectionGeneral, kTextDataErrorQuestion};
constexpr MessageId kMsgShowCurrentFile = {kSectionProgress, kProgressFileLabel};
constexpr MessageId kMsgRestartQuestion = {kSectionEnd, kEndRestartQuestion};
constexpr MessageId kMsgExitButton = {kSectionButtons, kButtonExit};
constexpr MessageId kMsgRestartButton = {kSectionButtons, kButtonRestart};
