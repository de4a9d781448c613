/*
 * Scans the current variant's file list and answers true at the first entry with run stage 3 or
 * more, or stage 1 or 2 with kRunCondition.
 */
#include "shell/after_restart.h"

#include "package/file_list.h"
#include "package/setup_package.h"

bool HasActionsAfterRestart() {
    FileEntry* e = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, e = NextEntry(e)) {
        uint32_t stage = EntryRunStage(e);
        if (stage >= 3) return true;
        if ((stage == 1 || stage == 2) && (EntryFlags(e) & kRunCondition)) return true;
    }
    return false;
}
