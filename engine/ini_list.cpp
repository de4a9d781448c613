#include "engine/ini_list.h"

#include <windows.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "engine/engine_state.h"
#include "engine/list_file.h"
#include "engine/list_text.h"
#include "engine/variant_list.h"
#include "integration/extension_hooks.h"
#include "package/change_list_records.h"
#include "system/activity_log.h"

namespace {

// The keep-existing test reads this much: it only tells an empty or missing
// key from one that holds something.
const DWORD kPresenceProbeSize = 20;

bool KeyHoldsSomething(const IniEntryView& entry, const char* path) {
    char probe[kPresenceProbeSize];
    return GetPrivateProfileStringA(entry.section, entry.key, "", probe, sizeof probe, path) != 0;
}

void ApplyIniEntry(const IniEntryView& entry) {
    if (!ResolveListFile(entry.file)) return;
    const char* path = g_engine.destinationPath;
    if ((entry.flags & kIniKeepExisting) && KeyHoldsSomething(entry, path)) {
        LogActivity("INI: kept [%s] %s in %s, which is already set", entry.section, entry.key,
                    path);
        return;
    }
    uint32_t length = 0, capacity = 0;
    OwnedBlock value(ExpandListText(entry.value, 0, &length, &capacity));
    if (!value.As<char>()) return;
    IniHookBlock block = {path, entry.section, entry.key, value.As<char>()};
    CallHook(kHookIniWrite, &block);
    value.As<char>()[capacity - 1] = 0;  // whatever the hook left, the value ends in its buffer
    // The key only: the value may be what the user typed on a page.
    if (WritePrivateProfileStringA(entry.section, entry.key, value.As<char>(), path)) {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);  // flush
        LogActivity("INI: set [%s] %s in %s", entry.section, entry.key, path);
    } else {
        LogSystemFailure(GetLastError(), "INI: could not set [%s] %s in %s", entry.section,
                         entry.key, path);
    }
}

}  // namespace

void ApplyIniList() {
    VariantSlot* slot = CurrentVariantSlot();
    if (!slot) return;
    UnscrambledList list(&slot->iniList, kIniListScramble);
    IniEntryView entry;
    while (NextIniEntry(&list.walk, &entry)) ApplyIniEntry(entry);
}
