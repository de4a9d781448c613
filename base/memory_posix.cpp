// Native builds (tests, fuzzing, the authoring tool's reader) have no heap to
// compact; calloc's single attempt is the whole policy there.
#include <stdlib.h>

#include "base/memory.h"

AllocationProbe g_allocationProbe = {};

void* AllocateBlock(size_t size) {
    AllocationProbe& probe = g_allocationProbe;
    if (++probe.made == probe.failAt) return nullptr;
    void* block = calloc(1, size ? size : 1);
    if (block) ++probe.live;
    return block;
}

void FreeBlock(void* block) {
    if (!block) return;
    --g_allocationProbe.live;
    free(block);
}
