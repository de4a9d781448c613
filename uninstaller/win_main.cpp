// The uninstaller's process entry: reads its own file and its log, hands the
// removal to a copy of itself in the temp folder (so that its own file can go
// too), asks (unless silent), removes with a window that shows how far it
// got, and tells the outcome by a message or its exit code.
#include <windows.h>

#include "base/run_state.h"
#include "package/uninstall_log_reader.h"
#include "system/activity_log.h"
#include "system/file_system.h"
#include "system/uninstall_exit_codes.h"
#include "uninstaller/own_file.h"
#include "uninstaller/progress_window.h"
#include "uninstaller/registration_removal.h"
#include "uninstaller/removal.h"
#include "uninstaller/self_removal.h"
#include "uninstaller/uninstall_switches.h"
#include "uninstaller/uninstall_text_section.h"
#include "uninstaller/uninstall_texts.h"

namespace {

// What to tell at the end: the exit code and, unless silent, a message.
struct Ending {
    int code;
    const char* text;
    UINT icon;
};

// The package's texts once the log is read; the English defaults before.
UninstallTexts g_texts;

// The product's name as registered, once asked about.
char g_product[kPathCapacity];

// Shown while removing; the owner of the messages asked and told meanwhile
// and at the end.
ProgressWindow g_progress;

const char* Text(UninstallTextId id) { return g_texts.text[id]; }

void Tell(bool silent, const char* text, UINT icon) {
    if (!silent) MessageBoxA(g_progress.window, text, Text(kUninstallTextTitle), MB_OK | icon);
}

// `id`'s text with `value` in its place-holder; the English form when the
// package's is too long for `out`.
void Fill(char* out, uint32_t capacity, UninstallTextId id, const char* value) {
    if (!FillPlaceholder(out, capacity, Text(id), value))
        FillPlaceholder(out, capacity, kUninstallTextDefaults[id], value);
}

// A question with `value` in its place-holder.
bool Ask(UninstallTextId id, const char* value, UINT defaultButton) {
    char question[2 * kPathCapacity + 512];
    Fill(question, sizeof question, id, value);
    return MessageBoxA(g_progress.window, question, Text(kUninstallTextTitle),
                       MB_YESNO | MB_ICONQUESTION | defaultButton) == IDYES;
}

bool UserAgrees(const char* ownPath) {
    if (!FindRegisteredName(ownPath, g_product, sizeof g_product))
        lstrcpyA(g_product, uninstall_text::kUnnamedProduct);
    return Ask(kUninstallTextQuestion, g_product, MB_DEFBUTTON1);
}

// Asked when a shared file's last user goes: Windows' own files and those of
// other products may be listed as shared without counting every user.
bool UserRemovesSharedFile(const char* path) {
    return Ask(kUninstallTextSharedQuestion, path, MB_DEFBUTTON2);
}

void ShowStep(uint32_t done, uint32_t total, const char* item) {
    ShowProgress(g_progress, done, total, item);
}

void OpenProgress() {
    char heading[kPathCapacity + 512];
    Fill(heading, sizeof heading, kUninstallTextProgress, g_product);
    OpenProgressWindow(&g_progress, Text(kUninstallTextTitle), heading);
}

Ending Outcome(const RemovalOutcome& outcome) {
    if (outcome.failed || outcome.sectionsNotRead || outcome.registrationsLeft ||
        outcome.entriesLeft || outcome.notOurs)
        return {kUninstallItemsLeft, Text(kUninstallTextLeft), MB_ICONWARNING};
    if (outcome.atRestart)
        return {kUninstallRestartNeeded, Text(kUninstallTextRestart), MB_ICONINFORMATION};
    return {kUninstallDone, Text(kUninstallTextDone), MB_ICONINFORMATION};
}

// The copy gives the code to the original, which ends with it. After a
// removal that left nothing the log names (or only files for the restart),
// it deletes the original too; otherwise the original stays, so that the
// uninstaller can be run again.
void FinishCopy(const UninstallSwitches& switches, const OwnFile& own, int code,
                bool ownFolderMade) {
    ReportToOriginal(switches, code);
    if (code == kUninstallDone || code == kUninstallRestartNeeded)
        RemoveOriginal(switches, own, ownFolderMade);
    ScheduleOwnCopyForRestart();
}

Ending Remove(const UninstallSwitches& switches, const OwnFile& own, bool* removalRan,
              bool* ownFolderMade) {
    *removalRan = false;
    UninstallPlan plan;
    uint32_t problemAt = 0;
    const LogProblem problem = ReadUninstallerFile(own.bytes, own.length, &plan, &problemAt);
    if (problem != kLogSound) return {kUninstallLogRefused, LogProblemText(problem), MB_ICONERROR};
    ReadUninstallTexts(plan.texts, plan.textsLength, &g_texts);
    if (!switches.isCopy && !switches.fromInstaller) {
        // Checked first, so that a damaged log is told without a copy.
        FreeUninstallPlan(&plan);
        int code = 0;
        if (RunFromTempCopy(own, switches.silent, switches.logPath, &code)) {
            // The copy told its own outcome, unless it was stopped first.
            if (code == kUninstallCopyFailed)
                return {code, uninstall_text::kCopyStopped, MB_ICONERROR};
            return {code, nullptr, 0};
        }
        // No copy could be run: removal in place, which leaves this file.
        ReadUninstallerFile(own.bytes, own.length, &plan, &problemAt);
    }
    if (!switches.silent && !UserAgrees(own.path)) {
        FreeUninstallPlan(&plan);
        return {kUninstallCancelled, nullptr, 0};
    }
    RemovalHooks hooks = {};
    if (!switches.silent) {
        OpenProgress();
        hooks = {UserRemovesSharedFile, ShowStep};
    }
    RemovalOutcome outcome;
    RemoveInstalledProduct(plan, own, hooks, &outcome);
    FreeUninstallPlan(&plan);
    *removalRan = true;
    *ownFolderMade = outcome.ownFolderMade;
    return Outcome(outcome);
}

// The log /LOG= asks for, as a full path that the copy in the temp folder
// (started elsewhere) adds to. False when it cannot be written: an
// administrator who asked for a log gets one, or the removal does not happen.
bool StartLog(UninstallSwitches* switches) {
    char* path = switches->logPath;
    if (!path[0]) return true;
    if (!MakeFullPath(path) || !OpenActivityLog(path, switches->isCopy)) return false;
    LogProgramStart(switches->isCopy ? "Uninstaller's copy in the temp folder" : "Uninstaller");
    return true;
}

int Uninstall(UninstallSwitches* changeable) {
    if (!changeable->known) {
        Tell(false, uninstall_text::kBadSwitch, MB_ICONERROR);
        return kUninstallBadSwitch;
    }
    if (!StartLog(changeable)) {
        Tell(changeable->silent, uninstall_text::kLogNotWritten, MB_ICONERROR);
        return kUninstallBadSwitch;
    }
    const UninstallSwitches& switches = *changeable;
    OwnFile own;
    bool removalRan = false, ownFolderMade = false;
    Ending ending = {kUninstallNoOwnFile, uninstall_text::kCannotReadSelf, MB_ICONERROR};
    if (ReadOwnFile(&own, switches.isCopy ? switches.originalPath : nullptr))
        ending = Remove(switches, own, &removalRan, &ownFolderMade);
    if (ending.text) LogActivity("%s", ending.text);
    LogActivity("Exit code %d", ending.code);
    CloseActivityLog();
    if (switches.isCopy) FinishCopy(switches, own, ending.code, ownFolderMade);
    if (!ending.text) return ending.code;
    char text[1024];
    lstrcpynA(text, ending.text, 800);
    if (ending.code == kUninstallLogRefused) lstrcatA(text, uninstall_text::kNothingRemoved);
    if (removalRan && !switches.isCopy) lstrcatA(text, uninstall_text::kOwnFileLeft);
    Tell(switches.silent, text, ending.icon);
    CloseProgressWindow(&g_progress);
    return ending.code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // Only the removal at restart needs it: NT takes it from the registry, the
    // others from WININIT.INI.
    g_runState.isNt = GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    ReadUninstallTexts(nullptr, 0, &g_texts);
    UninstallSwitches switches;
    ParseUninstallSwitches(GetCommandLineA(), &switches);
    const int code = Uninstall(&switches);
    ExitProcess(static_cast<UINT>(code));
}
