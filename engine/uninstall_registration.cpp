#include <windows.h>

#include <string.h>

#include "base/owned_handles.h"
#include "system/uninstall_key.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/uninstall_registration.h"
#include "integration/install_scope.h"
#include "package/setup_package.h"
#include "package/uninstall_details.h"
#include "package/variant_texts.h"

namespace {

// The longest name a registry key may have.
const uint32_t kMaxKeyName = 255;

void SetText(HKEY key, const char* name, const char* text) {
    // The terminator is counted, as readers of REG_SZ values expect.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(strlen(text) + 1));
}

void SetNumber(HKEY key, const char* name, DWORD number) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

// The installation folder without its trailing backslash, or followed by
// `below` when given; false when it does not fit.
bool InstallPath(char* out, const char* below) {
    const char* folder = g_runState.installFolder;
    size_t n = strlen(folder);
    if (n && folder[n - 1] == '\\') --n;
    if (n + 1 + strlen(below) >= kPathCapacity) return false;
    memcpy(out, folder, n);
    out[n] = 0;
    if (below[0]) {
        out[n] = '\\';
        strcpy(out + n + 1, below);
    }
    return true;
}

// What the list of installed programs shows beside the name, and the silent
// command that management tools run. The details come from the package when
// it has them; older packages get only the commands and the folder.
void SetDetails(HKEY key, const char* quotedCommand) {
    char text[kPathCapacity + 4];
    strcpy(text, quotedCommand);
    strcat(text, " /S");
    SetText(key, "QuietUninstallString", text);
    if (InstallPath(text, "")) SetText(key, "InstallLocation", text);
    const Block& block = g_package.variants[g_runState.currentVariant].uninstallDetails;
    UninstallDetails details;
    if (!ReadUninstallDetails(block.data, block.length, &details)) return;
    if (details.version[0]) SetText(key, "DisplayVersion", details.version);
    if (details.publisher[0]) SetText(key, "Publisher", details.publisher);
    if (!details.icon[0])
        SetText(key, "DisplayIcon", g_engine.uninstallerPath);
    else if (InstallPath(text, details.icon))
        SetText(key, "DisplayIcon", text);
    if (details.estimatedSizeKb) SetNumber(key, "EstimatedSize", details.estimatedSizeKb);
    // Only what the package gives, so that an older package's entry keeps
    // exactly the values it always had.
    if (details.helpLink[0]) SetText(key, "HelpLink", details.helpLink);
    if (details.aboutLink[0]) SetText(key, "URLInfoAbout", details.aboutLink);
    if (details.comments[0]) SetText(key, "Comments", details.comments);
    if (details.flags & kUninstallNoModify) SetNumber(key, "NoModify", 1);
    if (details.flags & kUninstallNoRepair) SetNumber(key, "NoRepair", 1);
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
    if (RegCreateKeyExA(ScopeRoot(), path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
        return;
    SetText(key.Get(), "DisplayName", product);
    // Quoted, so that a path with blanks ("C:\Program Files\...") is never read
    // as a shorter program followed by arguments.
    char command[kPathCapacity + 2];
    command[0] = '"';
    strcpy(command + 1, g_engine.uninstallerPath);
    strcat(command, "\"");
    SetText(key.Get(), "UninstallString", command);
    SetDetails(key.Get(), command);
}
