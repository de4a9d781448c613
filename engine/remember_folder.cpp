/*
 * Writes the installation folder where the current variant's texts ask for it: a registry value,
 * an INI entry, or both, each chosen by its own flag bit. RememberInstallFolder reads the record
 * and its flags. Each helper fetches its own strings from the record and gives up without a report
 * when a needed string is missing or the key cannot be created.
 */
#include "engine/remember_folder.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "base/run_state.h"
#include "integration/path_variables.h"
#include "integration/registry_keys.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

using namespace variant_layout;

void RememberInRegistry(const uint8_t* record, const char* folder) {
    const char* key = VariantString(record, folderRegKey);
    if (!key) return;
    OwnedKey opened;
    if (RegCreateKeyA(RegistryRoot(VariantFolderRegRoot(record)), key, opened.Receive()) !=
        ERROR_SUCCESS)
        return;
    // The size counts the terminator: for "C:\App", 6 characters plus 1 gives 7.
    RegSetValueExA(opened.Get(), VariantString(record, folderRegValue), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(folder), lstrlenA(folder) + 1);
}

void RememberInIni(const uint8_t* record, const char* folder) {
    const char* file = VariantString(record, folderIniFile);
    const char* section = VariantString(record, folderIniSection);
    const char* key = VariantString(record, folderIniKey);
    if (!file || !section || !key) return;
    if (WritePrivateProfileStringA(section, key, folder, file))
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);  // flush
}

}  // namespace

void RememberInstallFolder() {
    const uint8_t* record = g_package.currentTexts;
    if (!record) return;
    const char* folder = g_runState.installFolder;
    const uint16_t flags = VariantFlags(record);
    if (flags & kRememberFolderInRegistry) RememberInRegistry(record, folder);
    if (flags & kRememberFolderInIni) RememberInIni(record, folder);
}
