/*
 * Adapts the zlib and bzip2 allocator callbacks to AllocateBlock, so their memory is counted,
 * zero-filled and can be made to fail.
 */
#include "base/memory.h"

namespace {
void* AllocateItems(uint64_t items, uint64_t size) {
    // Both factors fit in 32 bits, so the 64-bit product cannot wrap; anything over 4 GiB is
    // refused.
    const uint64_t bytes = items * size;
    if (bytes > 0xFFFFFFFFu) return nullptr;
    return AllocateBlock(static_cast<size_t>(bytes));
}
}  // namespace

void* AllocateZlibItems(void*, unsigned items, unsigned size) { return AllocateItems(items, size); }

void* AllocateBzip2Items(void*, int items, int size) {
    if (items < 0 || size < 0) return nullptr;
    return AllocateItems(static_cast<uint64_t>(items), static_cast<uint64_t>(size));
}

void FreeLibraryItems(void*, void* block) { FreeBlock(block); }
