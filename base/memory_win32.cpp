/*
 * Win32 heap allocation with one retry after HeapCompact. The probe counts each request before any
 * attempt, so a forced failure never touches the heap.
 */
#include <windows.h>

#include "base/memory.h"

AllocationProbe g_allocationProbe = {};

void* AllocateBlock(size_t size) {
    AllocationProbe& probe = g_allocationProbe;
    if (++probe.made == probe.failAt) return nullptr;
    HANDLE heap = GetProcessHeap();
    // A zero size still asks for one byte, so a real, freeable block comes back.
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
    if (!block) {
        HeapCompact(heap, 0);
        block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
    }
    if (block) ++probe.live;
    return block;
}

void FreeBlock(void* block) {
    if (!block) return;
    --g_allocationProbe.live;
    HeapFree(GetProcessHeap(), 0, block);
}
