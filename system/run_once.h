// Commands that Windows runs once at its next start (HKLM) or the user's next
// logon (HKCU), registered under the root's
// "Software\Microsoft\Windows\CurrentVersion\RunOnce" as "VellLaunch000" to
// "VellLaunch099". The counter is shared by every registration of the process:
// the installer's own continuation and the components registered at that
// start.
#pragma once

// Stores `command` under the next free name; false when the key cannot be
// opened, the value cannot be written or the names are used up.
struct HKEY__;
bool RegisterRunOnce(HKEY__* root, const char* command);
