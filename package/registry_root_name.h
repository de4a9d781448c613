// The short names of the registry roots as package records and uninstall logs
// number them, for reports that people read (kestrel-pack's inspector, the
// uninstaller's list of what it left, the activity log).
#pragma once
#include <stdint.h>

// 0 "HKCR", 1 "HKCU", 2 "HKLM", 3 "HKU"; any other index "HKCU", the root the
// installer writes to for it.
const char* RegistryRootName(uint32_t index);
