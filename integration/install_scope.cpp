/*
 * A package without a configuration record counts as machine-wide; ScopeRoot picks the registry
 * root from the per-user flag.
 */
#include "integration/install_scope.h"

#include <windows.h>

#include "package/record_layout.h"
#include "package/setup_config.h"
#include "package/setup_package.h"

bool IsPerUserInstall() {
    return g_package.config.record && (ConfigFlags(g_package.config) & kPerUserInstall);
}

HKEY ScopeRoot() { return IsPerUserInstall() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }
