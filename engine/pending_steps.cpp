// placeholder until the completion steps are merged
#include "engine/change_lists.h"
#include "engine/entry_shortcuts.h"
#include "engine/launch_stage.h"

void CreateEntryShortcuts(UninstallLog*) {}
void RememberInstallFolder() {}
void ApplyIniList() {}
void ApplyRegistryList() {}
void ApplyFileEdits() {}
void RunLaunchStage(int, LaunchKinds, bool) {}
