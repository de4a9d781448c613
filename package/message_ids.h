// Names for the texts of a package and for the installation's error codes.
// Every text is a (section, index) pair of the variant's message sections; an
// installation failure is recorded as the index of its message in the general
// section, so an error code and its message are the same number. The runtime
// and kestrel-pack (which writes the default texts) both use these names.
#pragma once
#include <stdint.h>

struct MessageId {
    uint32_t section;
    uint32_t index;
};

enum MessageSection : uint32_t {
    kSectionProgress = 5,
    kSectionEnd = 6,
    kSectionGeneral = 7,
    kSectionButtons = 8,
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
    kErrorSystem = 1000,  // shown with the system's own text for systemErrorCode
};

constexpr MessageId kMsgInstallerTitle = {kSectionGeneral, 0};
constexpr MessageId kMsgWriteProtected = {kSectionGeneral, 7};
constexpr MessageId kMsgNewerVersion = {kSectionGeneral, 29};
constexpr MessageId kMsgOtherLanguage = {kSectionGeneral, 30};
constexpr MessageId kMsgInvalidData = {kSectionGeneral, kErrorInvalidData};
constexpr MessageId kMsgDataErrorQuestion = {kSectionGeneral, 32};
constexpr MessageId kMsgShowCurrentFile = {kSectionProgress, 2};
constexpr MessageId kMsgRestartQuestion = {kSectionEnd, 8};
constexpr MessageId kMsgExitButton = {kSectionButtons, 2};
constexpr MessageId kMsgRestartButton = {kSectionButtons, 6};
