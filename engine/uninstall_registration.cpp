#include <windows.h>

#include <string.h>

#include "base/owned_handles.h"
#include "base/uninstall_key.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/uninstall_registration.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

// The longest name a registry key may have.
const uint32_t kMaxKeyName = 255;

void SetText(HKEY key, const char* name, const char* text) {
    // The terminator is counted, as readers of REG_SZ values expect.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(strlen(text) + 1));
}

}  // namespace

void RegisterUninstaller() {
    const uint8_t* texts = g_package.currentTexts;
    const char* product = VariantString(texts, variant_layout::productName);
    if (!(VariantFlags(texts) & kRegisterUninstall) || !product || !product[0] ||
        strlen(product) > kMaxKeyName)
        return;
    char path[sizeof kUninstallKey + kMaxKeyName];
    strcpy(path, kUninstallKey);
    strcat(path, product);
    OwnedKey key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    SetText(key.Get(), "DisplayName", product);
    // Quoted, so that a path with blanks ("C:\Program Files\...") is never read
    // as a shorter program followed by arguments.
    char command[kPathCapacity + 2];
    command[0] = '"';
    strcpy(command + 1, g_engine.uninstallerPath);
    strcat(command, "\"");
    SetText(key.Get(), "UninstallString", command);
}
