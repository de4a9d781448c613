// The entry of an installed product in the system's list of programs that can
// be removed: HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\<product>".
#pragma once

// When the current variant asks for it and names its product, creates (or
// opens) the product's key and sets "DisplayName" to the product name and
// "UninstallString" to g_engine.uninstallerPath in double quotes, with
// "QuietUninstallString" (the same and /S) and "InstallLocation"; and, when
// the variant carries uninstall details, "DisplayVersion", "Publisher",
// "DisplayIcon" and "EstimatedSize", and those of "HelpLink", "URLInfoAbout",
// "Comments", "NoModify" and "NoRepair" that the details give. Failures are not reported: the
// installation stands without the entry.
void RegisterUninstaller();
