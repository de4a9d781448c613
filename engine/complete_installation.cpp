#include "engine/complete_installation.h"

#include <stdint.h>

#include "base/run_state.h"
#include "engine/deferred_files.h"
#include "engine/downloads.h"
#include "engine/engine_state.h"
#include "engine/entry_shortcuts.h"
#include "engine/file_edits.h"
#include "engine/ini_list.h"
#include "engine/installed_files_log.h"
#include "engine/launch_stage.h"
#include "engine/registry_list.h"
#include "engine/remember_folder.h"
#include "engine/uninstall_registration.h"
#include "engine/uninstaller_file.h"
#include "integration/extension_hooks.h"
#include "package/archive_stream.h"
#include "package/setup_package.h"

namespace {

// The uninstall log goes into the uninstaller this installation placed (or
// kept to extend); the shortcuts are recorded in it as they are made. Without
// an uninstaller to write to, the shortcuts are made all the same.
void WriteLogAndShortcuts() {
    if (!g_engine.uninstallerPath[0]) {
        CreateEntryShortcuts(nullptr);
        return;
    }
    UninstallerFile file;
    const bool logging = OpenUninstallerFile(&file);
    if (logging) LogInstalledFiles(&file.log);
    CreateEntryShortcuts(logging ? &file.log : nullptr);
    RegisterUninstaller();
    if (!logging) return;
    const Block& data = g_package.variants[g_runState.currentVariant].uninstallData;
    if (data.length) WriteLogBytes(&file.log, data.data, data.length);
    FinishUninstallerFile(&file);
}

void ApplyChangeLists() {
    RememberInstallFolder();
    ApplyIniList();
    ApplyRegistryList();
    ApplyFileEdits();
}

}  // namespace

void CompleteInstallation() {
    EngineState& engine = g_engine;
    if (engine.installRunning && engine.errorState == kErrorNone)
        FinishDeferredFiles();
    else
        DiscardDeferredFiles();
    CloseArchive();
    CallHook(kHookInstallEnd, reinterpret_cast<void*>(static_cast<intptr_t>(engine.errorState)));
    EndDownloads();
    // A failure leaves no log, no registration and no system changes: the
    // uninstaller keeps the package's end record (flags 0), which its reader
    // takes for an installation that never completed.
    if (engine.errorState == kErrorNone) {
        WriteLogAndShortcuts();
        if (!g_runState.preview) ApplyChangeLists();
        RunLaunchStage(1, kLaunchAll, true);
    }
    // The page engine, which called this between message batches, moves the
    // wizard to its End page next (after a failure too, to show it).
    engine.installRunning = false;
}
