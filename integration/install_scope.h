// Whom a package installs for: the whole machine (the default, with
// administrator rights) or only the user who runs it (kPerUserInstall,
// without them). The per-user road keeps to the user's own places: the
// user's programs folder for "#Program Files#", HKEY_CURRENT_USER for the
// uninstall list and the commands run at the next start.
#pragma once

struct HKEY__;

bool IsPerUserInstall();

// HKEY_CURRENT_USER for a per-user package, HKEY_LOCAL_MACHINE otherwise: the
// root of the uninstall list and of RunOnce.
HKEY__* ScopeRoot();
