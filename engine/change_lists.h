// The changes a variant makes besides its files, made after a successful
// installation in this order: the remembered installation folder, the INI
// entries, the registry values and the file edits.
#pragma once

void RememberInstallFolder();
void ApplyIniList();
void ApplyRegistryList();
void ApplyFileEdits();
