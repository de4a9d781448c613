/*
 * Maps a root index to its short name through a four-entry table.
 */
#include "package/registry_root_name.h"

const char* RegistryRootName(uint32_t index) {
    static const char* const kNames[] = {"HKCR", "HKCU", "HKLM", "HKU"};
    return kNames[index < 4 ? index : 1];
}
