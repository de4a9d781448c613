// The installation engine's state: the paths of the file in hand, the recorded
// failure and the flags the wizard and the engine share.
#pragma once
#include <stdint.h>

struct EngineState {
    char* destinationPath;  // 520 bytes: the path of the current file
    char* tempPath;         // 260 bytes
    char* errorDetail;      // 260 bytes: the text for the failure message's "%s"
    char* uninstallerPath;  // 260 bytes
    int errorState;         // 0, or the index of the failure's message in section 7
    uint32_t systemErrorCode;
    uint8_t* screenSaverEntry;
    bool cancelLocked;
    bool installRunning;
};

extern EngineState g_engine;
