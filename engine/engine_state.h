// The installation engine's state: the paths of the file in hand, the recorded
// failure, the position in the file list and the flags the wizard and the
// engine share.
#pragma once
#include <stdint.h>

#include "package/message_ids.h"

struct EngineState {
    char* destinationPath;  // 520 bytes: the path of the current file
    char* tempPath;         // 260 bytes: the current entry's temp file; "" when none to delete
    char* errorDetail;      // 260 bytes: the text for the failure message's "%s"
    char* uninstallerPath;  // 260 bytes
    int errorState;         // an InstallError: 0, or the failure's message in the general section
    uint32_t systemErrorCode;
    uint8_t* screenSaverEntry;
    bool cancelLocked;
    bool installRunning;
    // The package's digest is being checked, before the installation runs: a
    // cancel is recorded for the check to see.
    bool checkingPackage;

    // The file loop's position: the next entry to look at and the index of the
    // last one taken (-1 before the first).
    uint8_t* currentEntry;
    int32_t currentIndex;
    // Set by the space check when an existing destination is read-only.
    bool writeProtectedFound;
    // The folder page's results: the required-file check passed, and every
    // folder check passed. The pre-install checks run only what is still open.
    bool folderChecked;
    bool folderValidated;
    // The folder page's folder does not exist yet and the user agreed to
    // have it made: it is made when the installation starts, so that leaving
    // the wizard before then leaves no empty folder behind.
    bool folderToCreate;
    // Some entries' data must be fetched before the file loop; cleared when
    // the download phase has fetched them all (engine/downloads.h).
    bool downloadPending;
    // Set by the last destination resolution when the destination would not
    // fit in a path; destinationPath is empty then.
    bool destinationTooLong;
};

extern EngineState g_engine;

// The installation's failure: records the error code (an InstallError) and the
// text for its "%s".
void SetInstallError(int code, const char* detail);
