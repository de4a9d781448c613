#include <windows.h>

#include "base/run_state.h"
#include "package/file_list.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "shell/feature_support.h"
#include "wizard/installer_message.h"

namespace {

// Every feature a file entry can ask for is built; a feature added to the
// format before the runtime carries it out is named here.
const char* EntryFeature(const FileEntry*) { return nullptr; }

}  // namespace

const char* FirstUnbuiltFeature() {
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        if (!(EntryFlags(entry) & g_runState.osMask)) continue;  // never acted on here
        if (const char* feature = EntryFeature(entry)) return feature;
    }
    return nullptr;
}

void ReportUnbuiltFeature(const char* feature) {
    if (g_runState.silent) return;
    char text[256];
    wsprintfA(text,
              "This setup program needs %s, which this version of the setup runtime cannot "
              "provide yet.\n\nNothing has been installed.",
              feature);
    ShowInstallerMessage(text, kBoxIconError);
}
