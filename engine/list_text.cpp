/*
 * Expands a list text into a new block that leaves extra room for later rewriting.
 */
#include "engine/list_text.h"

#include "base/memory.h"
#include "integration/path_variables.h"

char* ExpandListText(const char* text, uint32_t minimumCapacity, uint32_t* length,
                     uint32_t* capacity) {
    // A null buffer only measures; for example n = 10 gives a 21-byte block, raised to
    // minimumCapacity when that is larger.
    const uint32_t n = ExpandVariables(nullptr, text, kExpansionAreaSize);
    if (n >= kExpansionAreaSize) return nullptr;
    uint32_t size = 2 * n + 1;
    if (size < minimumCapacity) size = minimumCapacity;
    char* buffer = static_cast<char*>(AllocateBlock(size));
    if (!buffer) return nullptr;
    ExpandVariables(buffer, text, n + 1);
    *length = n;
    *capacity = size;
    return buffer;
}
