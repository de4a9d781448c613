// Feeds arbitrary bytes to the uninstaller's log reader, as its whole file and
// as the sections after its program, and forms the path of every item it
// accepted: the reader must refuse or accept, never read outside the file,
// crash or leak.
#include <stdint.h>
#include <string.h>

#include "base/memory.h"
#include "uninstaller/logged_paths.h"
#include "uninstaller/uninstall_log_reader.h"

namespace {

void UsePlan(const UninstallPlan& plan) {
    for (uint32_t i = 0; i < plan.count; ++i) {
        char path[260];
        if (LoggedItemPath(path, sizeof path, "C:\\Program Files\\Product", plan.items[i]))
            while (CutToParent(path)) {}
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const int32_t liveBefore = g_allocationProbe.live;
    UninstallPlan plan;
    uint32_t at;
    if (ReadUninstallLog(data, static_cast<uint32_t>(size), &plan, &at) == kLogSound) UsePlan(plan);
    FreeUninstallPlan(&plan);
    if (ReadUninstallerFile(data, static_cast<uint32_t>(size), &plan, &at) == kLogSound)
        UsePlan(plan);
    FreeUninstallPlan(&plan);
    if (g_allocationProbe.live != liveBefore) __builtin_trap();
    return 0;
}
