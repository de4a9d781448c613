/*
 * Gives zero-filled blocks from the process heap; a failed allocation compacts the heap and tries
 * once more, and a size of zero asks for one byte.
 */
#include <windows.h>

#include "shell/memory.h"

void* AllocateBlock(size_t size) {
    HANDLE heap = GetProcessHeap();
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
    if (!block) {
        HeapCompact(heap, 0);
        block = HeapAlloc(heap, HEAP_ZERO_MEMORY, size ? size : 1);
    }
    return block;
}

void FreeBlock(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
