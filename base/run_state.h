// The process-wide run state: paths, command-line switches, the running system,
// modes and window handles. One instance lives from InitRuntime to ReleaseRuntime.
#pragma once
#include <stdint.h>

struct HWND__;  // a window handle, as the Win32 headers spell it
struct HINSTANCE__;

enum : uint32_t { kPathCapacity = 260, kDestinationCapacity = 520 };

enum OsMask : uint32_t {
    kOsMaskWindows95 = 0x2000,
    kOsMaskWindows98 = 0x4000,
    kOsMaskWindowsMe = 0x8000,
    kOsMaskNt4 = 0x10000,
    kOsMaskWindows2000 = 0x20000,
    kOsMaskWindowsXp = 0x40000,
};

enum RestartState : int { kNoRestart = 0, kRestartNeeded = 1, kRestartNow = 16 };

#ifdef _WIN32
#define KESTREL_STDCALL __stdcall
#else
#define KESTREL_STDCALL
#endif

typedef void(KESTREL_STDCALL* SetThemeAppPropertiesFn)(unsigned long flags);

struct RunState {
    char* packagePath;
    char* volumePath;
    char* installFolder;  // kept in the form TrimFolder gives (base/paths.h)
    uint32_t moduleSum;
    uint32_t osMask;
    bool isNt;
    bool isNt4;
    int32_t screenWidth;
    int32_t screenHeight;
    bool richEdit20;
    SetThemeAppPropertiesFn setThemeAppProperties;
    bool checkInstalled;
    int continuation;
    bool deleteSelf;
    bool registerKeptFiles;
    bool launchChecked;
    bool continueOnDataError;
    bool forceWizard;
    // /Q: the unattended road for a wizard package as well.
    bool quiet;
    // /D=<folder>: the installation folder in place of the package's default,
    // as given ("" when not given; made a full path when the package is loaded).
    char folderSwitch[kPathCapacity];
    // /LOG=<file>: the activity log's file, as given ("" when not given).
    char logPath[kPathCapacity];
    // A /D= or /LOG= value that does not fit: the run is refused rather than
    // carried out in a place that was not meant.
    bool switchTooLong;
    bool silent;
    bool preview;
    int restartState;
    bool abandoned;
    // The user asked to stop the installation (Cancel confirmed, the program
    // being closed, a disk given up); the step that owns the installation
    // honours it at its next check.
    bool cancelRequested;
    int currentVariant;
    HWND__* mainWindow;
    HWND__* frameDialog;
    HINSTANCE__* instance;
    // Optional system libraries, loaded from the system folder (see InitRuntime).
    void* themeLibrary;
    void* richEditLibrary;
};

extern RunState g_runState;
