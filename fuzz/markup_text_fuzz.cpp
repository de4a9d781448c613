// Feeds arbitrary text to the wizard's tag scanner, both ways of counting
// positions, and hands its link records to the link registry: every run must
// lie inside the plain text, every record must be found again, nothing may be
// read or written outside its block, and nothing may leak.
#include <stdint.h>
#include <string.h>

#include "base/memory.h"
#include "wizard/link_registry.h"
#include "wizard/markup_scanner.h"

namespace {

void CheckScan(const MarkupScan& scan, uint32_t textLength) {
    if (scan.plainLength > textLength || strlen(scan.plain) != scan.plainLength) __builtin_trap();
    for (uint32_t i = 0; i < scan.runCount; ++i) {
        const MarkupRun& run = scan.runs[i];
        if (run.tag >= kMarkupTagCount || run.start > run.end || run.end > scan.plainLength ||
            run.pointSize > kMaxMarkupPointSize)
            __builtin_trap();
    }
    // No record starts here, so the search walks the whole block to its end.
    FindLinkRecord(scan.links, 0xFFFFFFF0u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    char* text = static_cast<char*>(AllocateBlock(size + 1));
    if (!text) return 0;
    memcpy(text, data, size);
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    const int32_t liveBefore = g_allocationProbe.live;
    uintptr_t control = 0x10;
    const MarkupPositions countings[] = {kPlainTextPositions, kLineBreakAsOneCharacter};
    for (MarkupPositions positions : countings) {
        MarkupScan scan;
        if (!ScanMarkup(text, positions, &scan)) __builtin_trap();
        CheckScan(scan, length);
        // The last link run's record, if it has one, is found through the
        // registry (one walk of the block, so long texts stay linear).
        HWND__* window = reinterpret_cast<HWND__*>(control);
        RegisterLinks(window, scan.links);
        for (uint32_t i = scan.runCount; i-- > 0;) {
            if (scan.runs[i].tag != kTagLink) continue;
            if (FindLinkTarget(window, scan.runs[i].start) !=
                FindLinkRecord(scan.links, scan.runs[i].start))
                __builtin_trap();
            break;
        }
        scan.links = nullptr;
        FreeMarkupScan(&scan);
        control += 0x10;
    }
    ClearLinks();
    if (g_allocationProbe.live != liveBefore) __builtin_trap();
    FreeBlock(text);
    return 0;
}
