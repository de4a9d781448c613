// Feeds arbitrary bytes to the uninstaller's log reader, as its whole file and
// as the sections after its program, and forms the path of every item it
// accepted: the reader must refuse or accept, never read outside the file,
// crash or leak. A log it calls digested must end with a digest section that
// matches every byte before it and the exact end record, as the installer
// writes them: anything else would let a changed log pass for a sealed one.
#include <stdint.h>
#include <string.h>

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/uninstall_log_layout.h"
#include "package/uninstall_log_reader.h"
#include "uninstaller/logged_paths.h"

namespace {

void UsePlan(const UninstallPlan& plan) {
    for (uint32_t i = 0; i < plan.count; ++i) {
        char path[260];
        const RemovalItem& item = plan.items[i];
        const bool formed =
            item.kind == kRemoveMadeFolder
                ? LoggedFolderPath(path, sizeof path, "C:\\Program Files\\Product", item.folder)
                : LoggedItemPath(path, sizeof path, "C:\\Program Files\\Product", item);
        if (formed)
            while (CutToParent(path)) {}
    }
}

// Digests count from the first byte given, for both readers: the sections
// alone are read as a file that begins with them.
void CheckSeal(const uint8_t* data, uint32_t size, const UninstallPlan& plan) {
    if (!plan.digested) return;
    const uint32_t seal = kChunkHeaderSize + kLogDigestBodySize;
    if (size < seal + kChunkHeaderSize) __builtin_trap();
    const uint8_t* digest = data + size - kChunkHeaderSize - seal;
    const uint8_t* end = data + size - kChunkHeaderSize;
    if (ReadU16(digest) != kSectionLogDigest || ReadU32(digest + 4) != kLogDigestBodySize ||
        ReadU32(digest + kChunkHeaderSize) != LogDigest(0, data, size - kChunkHeaderSize - seal) ||
        ReadU16(end) != kChunkEnd || ReadU16(end + 2) != kEndRecordLogComplete ||
        ReadU32(end + 4) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const int32_t liveBefore = g_allocationProbe.live;
    UninstallPlan plan;
    uint32_t at;
    const uint32_t n = static_cast<uint32_t>(size);
    if (ReadUninstallLog(data, n, &plan, &at) == kLogSound) {
        UsePlan(plan);
        CheckSeal(data, n, plan);
    }
    FreeUninstallPlan(&plan);
    if (ReadUninstallerFile(data, n, &plan, &at) == kLogSound) {
        UsePlan(plan);
        CheckSeal(data, n, plan);
    }
    FreeUninstallPlan(&plan);
    if (g_allocationProbe.live != liveBefore) __builtin_trap();
    return 0;
}
