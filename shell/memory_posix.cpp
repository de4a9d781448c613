// Native builds (tests, fuzzing, the authoring tool's reader) have no heap to
// compact; calloc's single attempt is the whole policy there.
#include <stdlib.h>

#include "shell/memory.h"

void* AllocateBlock(size_t size) { return calloc(1, size ? size : 1); }

void FreeBlock(void* block) { free(block); }
