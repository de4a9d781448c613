// The uninstaller's process entry: reads its own file and its log, asks (unless
// silent), removes, and tells the outcome by a message or its exit code.
#include <windows.h>

#include "base/run_state.h"
#include "uninstaller/own_file.h"
#include "uninstaller/registration_removal.h"
#include "uninstaller/removal.h"
#include "uninstaller/uninstall_exit_codes.h"
#include "uninstaller/uninstall_log_reader.h"
#include "uninstaller/uninstall_switches.h"
#include "uninstaller/uninstall_texts.h"

namespace {

void Tell(bool silent, const char* text, UINT icon) {
    if (!silent) MessageBoxA(nullptr, text, uninstall_text::kTitle, MB_OK | icon);
}

bool UserAgrees(const char* ownPath) {
    char product[kPathCapacity];
    if (!FindRegisteredName(ownPath, product, sizeof product))
        lstrcpyA(product, uninstall_text::kUnnamedProduct);
    char question[kPathCapacity + 64];
    lstrcpyA(question, uninstall_text::kQuestionStart);
    lstrcatA(question, product);
    lstrcatA(question, uninstall_text::kQuestionEnd);
    return MessageBoxA(nullptr, question, uninstall_text::kTitle, MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

int Outcome(const RemovalOutcome& outcome, bool silent) {
    if (outcome.failed || outcome.notSupported || outcome.sectionsNotRead ||
        outcome.registrationsLeft) {
        Tell(silent, uninstall_text::kLeft, MB_ICONWARNING);
        return kUninstallItemsLeft;
    }
    if (outcome.atRestart) {
        Tell(silent, uninstall_text::kRestart, MB_ICONINFORMATION);
        return kUninstallRestartNeeded;
    }
    Tell(silent, uninstall_text::kDone, MB_ICONINFORMATION);
    return kUninstallDone;
}

int Uninstall(const UninstallSwitches& switches) {
    const bool silent = switches.silent;
    if (!switches.known) {
        Tell(false, uninstall_text::kBadSwitch, MB_ICONERROR);
        return kUninstallBadSwitch;
    }
    OwnFile own;
    if (!ReadOwnFile(&own)) {
        Tell(silent, uninstall_text::kCannotReadSelf, MB_ICONERROR);
        return kUninstallNoOwnFile;
    }
    UninstallPlan plan;
    uint32_t problemAt = 0;
    const LogProblem problem = ReadUninstallerFile(own.bytes, own.length, &plan, &problemAt);
    if (problem != kLogSound) {
        char text[256];
        lstrcpyA(text, LogProblemText(problem));
        lstrcatA(text, uninstall_text::kNothingRemoved);
        Tell(silent, text, MB_ICONERROR);
        return kUninstallLogRefused;
    }
    if (!silent && !UserAgrees(own.path)) {
        FreeUninstallPlan(&plan);
        return kUninstallCancelled;
    }
    RemovalOutcome outcome;
    RemoveInstalledProduct(plan, own, &outcome);
    FreeUninstallPlan(&plan);
    return Outcome(outcome, silent);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Only the removal at restart needs it: NT takes it from the registry, the
    // others from WININIT.INI.
    g_runState.isNt = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    const int code = Uninstall(ParseUninstallSwitches(GetCommandLineA()));
    ExitProcess(static_cast<UINT>(code));
}
