#include <windows.h>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/extension_library.h"
#include "shell/plugin_start.h"
#include "wizard/installer_message.h"

bool StartPlugin() {
    const PluginLoadResult result = LoadPlugin();
    if (result == kPluginNone || result == kPluginLoaded) return true;
    if (g_runState.silent) return false;
    char text[320];
    const char* reason = result == kPluginDamaged ? "is damaged or is not a Windows library"
                         : result == kPluginOtherMachine
                             ? "was built for another kind of processor than this setup program"
                             : "could not be written to the temp folder or loaded";
    int n = wsprintfA(text, "The extension library of this setup package %s", reason);
    if (result == kPluginNotLoaded)
        n += wsprintfA(text + n, " (system error %lu)",
                       static_cast<unsigned long>(g_engine.systemErrorCode));
    lstrcpyA(text + n, ".\n\nNothing has been installed.");
    ShowInstallerMessage(text, kBoxIconError);
    return false;
}
