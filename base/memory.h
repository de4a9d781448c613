// Every allocation of the runtime goes through here. A failed allocation is
// retried once after compacting the heap; a second failure is out of memory.
// Blocks come back zero-filled.
#pragma once
#include <stddef.h>
#include <stdint.h>

void* AllocateBlock(size_t size);
void FreeBlock(void* block);

// What tests look at to prove that every out-of-memory path ends cleanly: the
// number of blocks alive, and an allocation made to fail on purpose. The
// runtime itself never sets failAt.
struct AllocationProbe {
    int32_t live;     // blocks allocated and not yet freed
    uint32_t made;    // allocations asked for so far
    uint32_t failAt;  // 0, or the number (counting from 1) of the allocation that fails
};
extern AllocationProbe g_allocationProbe;

// The decompression libraries' allocators, so that their memory is counted
// and can fail like any other block.
void* AllocateZlibItems(void* opaque, unsigned items, unsigned size);
void* AllocateBzip2Items(void* opaque, int items, int size);
void FreeLibraryItems(void* opaque, void* block);
