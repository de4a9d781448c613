/*
 * Loads the package's extension library at the start of the run and turns any load failure into a
 * refusal, shown as an error box that names the cause unless the run is silent.
 */
#include <windows.h>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/extension_library.h"
#include "shell/extension_start.h"
#include "wizard/installer_message.h"

bool StartExtensionLibrary() {
    const ExtensionLoadResult result = LoadExtensionLibrary();
    // Both no library and a loaded library let the run go on; every other result refuses it.
    if (result == kExtensionNone || result == kExtensionLoaded) return true;
    if (g_runState.silent) return false;
    char text[320];
    const char* reason = result == kExtensionDamaged ? "is damaged or is not a Windows library"
                         : result == kExtensionOtherMachine
                             ? "was built for another kind of processor than this setup program"
                             : "could not be written to the temp folder or loaded";
    int n = wsprintfA(text, "The extension library of this setup package %s", reason);
    // Only a load failure adds the system error code, and n keeps the end of the text so the
    // closing sentence follows it.
    if (result == kExtensionNotLoaded)
        n += wsprintfA(text + n, " (system error %lu)",
                       static_cast<unsigned long>(g_engine.systemErrorCode));
    lstrcpyA(text + n, ".\n\nNothing has been installed.");
    ShowInstallerMessage(text, kBoxIconError);
    return false;
}
