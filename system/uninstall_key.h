// Where Windows lists the programs that can be removed: one key per product
// below this one in HKEY_LOCAL_MACHINE. The installer registers there, the
// uninstaller removes its own key, and an installer finds another variant's
// uninstaller there.
#pragma once

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
