#include "engine/registry_list.h"

#include <windows.h>

#include <string.h>

#include "base/decimal_text.h"
#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/list_text.h"
#include "engine/variant_list.h"
#include "integration/extension_hooks.h"
#include "integration/registry_keys.h"
#include "integration/registry_tree.h"
#include "package/change_list_records.h"
#include "package/registry_root_name.h"
#include "system/activity_log.h"

namespace {

// The keep-existing test reads at most this much of a string value: it only
// tells an empty or missing value from one that holds something.
const DWORD kPresenceProbeSize = 20;

// The value's name as the log shows it: the unnamed one as Windows' own tools do.
const char* ValueNameForLog(const RegistryEntryView& entry) {
    return entry.valueName[0] ? entry.valueName : "(Default)";
}

void DeleteEntry(HKEY root, const RegistryEntryView& entry) {
    if (!entry.valueName[0]) {
        // The whole key. Windows 9x deletes a key with its sub-keys itself; the
        // NT family deletes only an empty key, so the tree goes level by level.
        if (!entry.key[0]) return;  // never the root itself
        LogActivity("Registry: deleted key %s\\%s", RegistryRootName(entry.root), entry.key);
        if (g_runState.isNt)
            DeleteKeyTree(root, entry.key);
        else
            RegDeleteKeyA(root, entry.key);
        return;
    }
    OwnedKey key;
    if (RegOpenKeyExA(root, entry.key, 0, KEY_SET_VALUE, key.Receive()) == ERROR_SUCCESS &&
        RegDeleteValueA(key.Get(), entry.valueName) == ERROR_SUCCESS)
        LogActivity("Registry: deleted %s\\%s, value \"%s\"", RegistryRootName(entry.root),
                    entry.key, entry.valueName);
}

// True when the value is set: a non-empty string, a number other than 0, or
// anything too large for the probe (which is not empty either).
bool ValueHoldsSomething(HKEY root, const RegistryEntryView& entry) {
    OwnedKey key;
    if (RegOpenKeyExA(root, entry.key, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
        return false;
    BYTE probe[kPresenceProbeSize] = {};
    DWORD size = (entry.flags & kRegDword) ? sizeof(DWORD) : sizeof probe;
    const LONG read = RegQueryValueExA(key.Get(), entry.valueName, nullptr, nullptr, probe, &size);
    if (read == ERROR_MORE_DATA) return true;
    if (read != ERROR_SUCCESS || size == 0) return false;
    if (entry.flags & kRegDword) return probe[0] | probe[1] | probe[2] | probe[3];
    return probe[0] != 0;
}

void WriteEntry(HKEY root, const RegistryEntryView& entry) {
    uint32_t length = 0, capacity = 0;
    OwnedBlock buffer(ExpandListText(entry.data, sizeof(DWORD), &length, &capacity));
    uint8_t* data = buffer.As<uint8_t>();
    if (!data) return;
    RegistryHookBlock block = {root, entry.key, entry.valueName, REG_SZ, data, length};
    if (entry.flags & kRegDword) {
        const uint32_t number = DecimalValue(reinterpret_cast<const char*>(data));
        memcpy(data, &number, sizeof number);
        block.type = REG_DWORD;
        block.size = sizeof number;
    }
    CallHook(kHookRegistryWrite, &block);
    uint32_t size = block.size;
    if (block.type == REG_SZ) {
        // Stored with its terminator, which must lie inside the buffer.
        if (size > capacity - 1) size = capacity - 1;
        data[size++] = 0;
    } else if (size > capacity) {
        size = capacity;
    }
    OwnedKey key;
    LONG result = RegCreateKeyA(root, entry.key, key.Receive());
    if (result == ERROR_SUCCESS)
        result = RegSetValueExA(key.Get(), entry.valueName, 0, block.type, data, size);
    // The name only: the data may be what the user typed on a page.
    LogSystemFailure(static_cast<uint32_t>(result), "Registry: %s %s\\%s, value \"%s\"",
                     result == ERROR_SUCCESS ? "set" : "could not set",
                     RegistryRootName(entry.root), entry.key, ValueNameForLog(entry));
}

void ApplyRegistryEntry(const RegistryEntryView& entry) {
    const HKEY root = RegistryRoot(entry.root);
    if (entry.flags & kRegDelete) {
        DeleteEntry(root, entry);
        return;
    }
    if ((entry.flags & kRegKeepExisting) && ValueHoldsSomething(root, entry)) {
        LogActivity("Registry: kept %s\\%s, value \"%s\", which is already set",
                    RegistryRootName(entry.root), entry.key, ValueNameForLog(entry));
        return;
    }
    WriteEntry(root, entry);
}

}  // namespace

void ApplyRegistryList() {
    VariantSlot* slot = CurrentVariantSlot();
    if (!slot) return;
    UnscrambledList list(&slot->registryList, kRegistryListScramble);
    RegistryEntryView entry;
    while (NextRegistryEntry(&list.walk, &entry)) ApplyRegistryEntry(entry);
}
