/*
 * Writes the first and last lines of a run's activity log. StartRunLog succeeds at once when no
 * log path was given, and fails only when the file cannot be opened. EndRunLog writes one outcome
 * line, then the exit code, then closes the log. It does nothing when no log is open.
 */
#include "shell/run_log.h"

#include <windows.h>

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "package/setup_package.h"
#include "system/activity_log.h"

bool StartRunLog() {
    const RunState& run = g_runState;
    if (!run.logPath[0]) return true;
    // A continuation or a self-deleting copy appends, keeping the earlier process's lines; any
    // other run starts a fresh file.
    if (!OpenActivityLog(run.logPath, run.deleteSelf || run.continuation)) return false;
    LogProgramStart("Setup");
    LogActivity("Package: %s", run.packagePath);
    return true;
}

void EndRunLog(int exitCode) {
    if (!ActivityLogIsOpen()) return;
    const RunState& run = g_runState;
    const EngineState& engine = g_engine;
    const int error = engine.errorState;
    // The engine's error state is checked before the exit code, so a recorded failure wins over a
    // pending restart.
    if (error == kErrorSystem) {
        LogSystemFailure(engine.systemErrorCode, "Failed: %s", engine.errorDetail);
    } else if (error > 0) {
        // The message the End page would show, with the file it names.
        char* text = FormatWithPath({kSectionGeneral, static_cast<uint32_t>(error)},
                                    engine.errorDetail ? engine.errorDetail : "");
        LogActivity("Failed with error %d: %s", error, text ? text : "");
        if (text) FreeBlock(text);
    } else if (error == kErrorDeclined) {
        LogActivity("Stopped: a question was answered No");
    } else if (exitCode == -1 && g_package.refusal[0]) {
        LogActivity("Failed: the setup package is refused: %s", g_package.refusal);
    } else if (exitCode == -1) {
        LogActivity("Failed: the setup package could not be read, or the run was refused");
    } else if (run.restartState != kNoRestart) {
        LogActivity("Finished; Windows must restart to complete the installation");
    } else {
        LogActivity("Finished");
    }
    LogActivity("Exit code %d", exitCode);
    CloseActivityLog();
}
