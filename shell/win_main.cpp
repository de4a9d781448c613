// The process entry: prepares the run state, reads the command line, takes one of
// the five roads (continuation after a restart, installed check, relaunch from
// removable media, unattended install, wizard), then carries out the end-of-run
// steps and returns the exit code.
#include <windows.h>

#include "base/owned_handles.h"
#include "system/file_system.h"
#include "system/restart_operations.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/default_folder.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/launch_stage.h"
#include "engine/package_check.h"
#include "engine/run_installation.h"
#include "engine/extension_library.h"
#include "package/package_digest.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "shell/after_restart.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/extension_start.h"
#include "shell/relaunch_copy.h"
#include "shell/run_log.h"
#include "shell/runtime_init.h"
#include "shell/unattended_interface.h"
#include "wizard/display_scale.h"
#include "wizard/message_pump.h"
#include "wizard/restart_question.h"
#include "wizard/run_wizard.h"
#include "wizard/wizard_state.h"

namespace {

enum : int { kExitLoadFailed = -1, kExitRestart = -2 };

// Said before the package and its texts are read, so in English, as the
// switches themselves are.
const char kSwitchPathTooLong[] =
    "The folder given with /D= or the file given with /LOG= is too long.";
const char kLogNotWritten[] = "The log file given with /LOG= cannot be written.";

// The package, with every variant's default folder looked up in the places
// its record names. A package that failed to load because it was damaged on
// its way is reported as such (error 36), whatever the damage broke.
bool LoadRunPackage() {
    if (!LoadSetupPackage()) {
        if (g_package.damage != kDigestMatches) ReportDamagedPackage();
        return false;
    }
    ComputeDefaultFolders();
    return true;
}

// The exit code of a run that ended before the installation could start.
int LoadFailureCode() {
    if (g_engine.errorState == kErrorPackageDamaged) return kErrorPackageDamaged;
    return kExitLoadFailed;
}

bool RunsFromRemovableMedia() {
    char root[kPathCapacity];
    if (!GetModuleFileNameA(nullptr, root, sizeof root)) return false;
    if (root[1] != ':') return false;  // a network path has no drive to ask about
    root[3] = 0;
    UINT type = GetDriveTypeA(root);
    return type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
}

// /D= and /LOG= as full paths, taken against the folder the program was
// started in, before anything changes it (a copy of this program started to
// carry on runs elsewhere). False when a path does not fit.
bool MakeSwitchPathsFull(RunState* run) {
    char* const paths[] = {run->folderSwitch, run->logPath};
    for (char* path : paths)
        if (path[0] && !MakeFullPath(path)) return false;
    return true;
}

// The switches an administrator gives can be wrong in ways the installer
// cannot carry out: say so (unless quiet) rather than install elsewhere or
// without the log that was asked for.
bool AcceptAdministratorSwitches(RunState* run) {
    const char* problem = nullptr;
    if (run->switchTooLong || !MakeSwitchPathsFull(run))
        problem = kSwitchPathTooLong;
    else if (!StartRunLog())
        problem = kLogNotWritten;
    if (!problem) return true;
    if (!run->silent) InformUser(problem, true);
    return false;
}

void RestartWindows() {
    if (g_runState.isNt) {
        OwnedHandle token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                              token.Receive()))
            return;
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
        AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
    }
    ExitWindowsEx(EWX_REBOOT, 0);
}

// Everything from the loaded package to the end of the wizard, and the
// end-of-run steps that depend on the installation's outcome.
// Returns false when the run must end before installing (LoadFailureCode).
bool InstallAndFinish(int showCommand, bool packageLoaded) {
    RunState& run = g_runState;
    EngineState& engine = g_engine;
    if (!packageLoaded && !LoadRunPackage()) return false;
    if (run.silent) {
        if (!StartExtensionLibrary()) return false;
        g_userInterface = kUnattendedInterface;
        RunInstallation();
    } else {
        if (!(ConfigU32(g_package.config, config_layout::barFlags) & kBarKeepVisualStyles) &&
            run.setThemeAppProperties)
            run.setThemeAppProperties(1);  // STAP_ALLOW_NONCLIENT
        MeasureDisplayScale(ConfigFlags(g_package.config));
        if (!CreateMainWindow()) return false;
        if (!StartExtensionLibrary()) {
            DestroyWindow(run.mainWindow);
            run.mainWindow = nullptr;
            return false;
        }
        RunWizard();
        // Leaving the wizard before the installation completed is never a
        // success: the run reports it as cancelled unless a failure of the
        // installation itself is already recorded.
        if (g_wizard.cancelled) {
            run.abandoned = true;
            if (engine.errorState == kErrorNone) SetInstallError(kErrorCancelled, nullptr);
        }
    }
    if (!run.preview && engine.errorState == kErrorNone && engine.screenSaverEntry) {
        ResolveDestination(engine.screenSaverEntry);
        char command[kDestinationCapacity + 64];
        wsprintfA(command, "rundll32 desk.cpl,InstallScreenSaver %s", engine.destinationPath);
        WinExec(command, SW_SHOWNORMAL);
    }
    if (run.mainWindow) ShowWindow(run.mainWindow, SW_HIDE);
    if (run.restartState != kNoRestart && engine.errorState == kErrorNone) {
        if (!run.preview && !run.abandoned && HasActionsAfterRestart())
            RelaunchFromTemp(showCommand, true);
        if (!run.silent || (ConfigFlags(g_package.config) & kRestartPromptWhenUnattended)) {
            if (AskRestartQuestion() == IDOK && !run.preview) run.restartState = kRestartNow;
        }
    }
    if (run.mainWindow) {
        DestroyWindow(run.mainWindow);
        if (run.restartState != kRestartNow) PumpMessagesUntilQuit();
        run.mainWindow = nullptr;
        run.frameDialog = nullptr;
    }
    if (!run.preview && run.restartState == kNoRestart && !run.abandoned &&
        engine.errorState == kErrorNone) {
        RunLaunchStage(3, kLaunchAll, true);
        if (run.launchChecked) RunLaunchStage(4, kLaunchProgramsOnly, true);
    }
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    switch (InitRuntime(instance)) {
    case kInitReady: break;
    case kInitHandedOver: return 0;
    case kInitNoMemory: return kExitLoadFailed;
    }
    RunState& run = g_runState;
    run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ParseCommandLine(commandLine, &run);
    if (run.quiet) run.silent = true;
    if (!AcceptAdministratorSwitches(&run)) {
        ReleaseRuntime();
        return kExitLoadFailed;
    }
    if (run.deleteSelf) {
        char self[kPathCapacity];
        if (GetModuleFileNameA(nullptr, self, sizeof self)) ScheduleAtRestart(nullptr, self);
    }

    int exitCode = 0;
    bool attempted = false, loaded = false;
    if (run.continuation || run.checkInstalled) {
        attempted = true;
        loaded = LoadRunPackage();
        if (!loaded) {
            exitCode = LoadFailureCode();
        } else if (run.continuation) {
            if (run.continuation - 1 >= g_package.variantCount) {
                exitCode = kExitLoadFailed;  // no such variant in this package
            } else {
                SelectVariant(run.continuation - 1);
                RunLaunchStage(1, kLaunchAll, false);
                RunLaunchStage(2, kLaunchAll, false);
                RunLaunchStage(3, kLaunchAll, false);
                if (run.launchChecked) RunLaunchStage(4, kLaunchProgramsOnly, false);
            }
        }
    }
    bool done = exitCode != 0 || run.continuation;
    if (!done && !RegisterMainClass()) {
        exitCode = kExitLoadFailed;
        done = true;
    }
    if (!done && run.checkInstalled) {
        uint32_t root = ConfigU32(g_package.config, config_layout::installedKeyRoot);
        const char* key = ConfigString(g_package.config, config_layout::installedKeyOffset);
        OwnedKey opened;
        if (root != 0 && key &&
            RegOpenKeyExA(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root)), key, 0, KEY_READ,
                          opened.Receive()) == ERROR_SUCCESS)
            done = true;
    }
    if (!done && !run.deleteSelf && RunsFromRemovableMedia() &&
        RelaunchFromTemp(showCommand, false))
        done = true;
    if (!done) {
        attempted = true;
        if (!InstallAndFinish(showCommand, loaded)) exitCode = LoadFailureCode();
    }

    if (exitCode == 0) exitCode = g_engine.errorState;
    if (run.restartState != kNoRestart) exitCode = kExitRestart;
    // While the package's texts are still there to name the failure.
    EndRunLog(exitCode);
    if (attempted) {
        UnloadExtensionLibrary();
        ReleasePackage();
    }
    ReleaseRuntime();
    if (run.restartState == kRestartNow) RestartWindows();
    return exitCode;
}
