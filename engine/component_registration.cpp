#include "engine/component_registration.h"

#include <windows.h>

#include "system/run_once.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "system/dll_registration.h"
#include "system/fonts.h"
#include "integration/run_program.h"
#include "integration/install_scope.h"
#include "system/shared_count.h"

namespace {

bool HasStatus(uint16_t status, uint16_t a, uint16_t b, uint16_t c = 0, uint16_t d = 0) {
    return status == a || status == b || (c && status == c) || (d && status == d);
}

// Runs a registration tool on `file` ("-s" or "-q" and the quoted file) and
// waits for it.
void RunTool(const char* tool, const char* option, const char* file) {
    char arguments[kDestinationCapacity + 8];
    wsprintfA(arguments, "%s \"%s\"", option, file);
    RunProgram(tool, arguments, true);
}

// The registration of a file that takes its place at the next start: stored
// for that start. False when it cannot be stored.
bool RegisterAtNextStart(const char* command, bool unregistersOldVersion) {
    const char* destination = g_engine.destinationPath;
    char line[kDestinationCapacity + 32];
    wsprintfA(line, "%s \"%s\"", command, destination);
    if (!RegisterRunOnce(ScopeRoot(), line)) return false;
    // The old version's registration goes now; the new one's comes with the
    // file at the restart.
    if (unregistersOldVersion) CallDllRegistration(destination, false);
    return true;
}

}  // namespace

bool RegisterComponent(FileEntry* entry, const char* pendingFile) {
    const char* destination = g_engine.destinationPath;
    const uint16_t status = EntryKindStatus(entry);
    const uint32_t more = EntryMoreFlags(entry);
    const bool atRestart = status == kStatusAtRestart;
    if (more & kRegistryFile) {
        // Registry data is as good now as at the restart: imported from the
        // file that holds it.
        RunTool("regedit", "-s",
                atRestart && pendingFile && pendingFile[0] ? pendingFile : destination);
        return true;
    }
    if (more & kTypeLibrary) {
        if (atRestart) return RegisterAtNextStart("regtlib -q", false);
        RunTool("regtlib", "-q", destination);
        return true;
    }
    if (atRestart) return RegisterAtNextStart("regsvr32 /s", true);
    // A kept file is registered again only when asked for (the /F switch),
    // and then as fully as a new one.
    if (HasStatus(status, kStatusUpdated, kStatusInstalled, kStatusKept))
        CallDllRegistration(destination, true);
    return true;
}

bool IntegrateInstalledFile(FileEntry* entry, const char* pendingFile) {
    const char* destination = g_engine.destinationPath;
    const uint16_t status = EntryKindStatus(entry);
    const uint32_t flags = EntryFlags(entry);
    const uint32_t folderKind = EntryFolderKind(entry);
    if (folderKind != kInstallFolderKeep && (flags & kSharedCount) &&
        HasStatus(status, kStatusUpdated, kStatusInstalled, kStatusAtRestart, kStatusKept))
        IncrementSharedCount(destination);
    if (folderKind == kFontsFolder && HasStatus(status, kStatusUpdated, kStatusInstalled))
        InstallFont(destination);
    if (!(flags & kSelfRegister)) return true;
    if (HasStatus(status, kStatusUpdated, kStatusInstalled, kStatusAtRestart) ||
        (status == kStatusKept && g_runState.registerKeptFiles))
        return RegisterComponent(entry, pendingFile);
    return true;
}
