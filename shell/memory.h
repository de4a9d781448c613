// Every allocation of the runtime goes through here. A failed allocation is
// retried once after compacting the heap; a second failure is out of memory.
// Blocks come back zero-filled.
#pragma once
#include <stddef.h>

void* AllocateBlock(size_t size);
void FreeBlock(void* block);
