// The texts of change-list entries with their path variables expanded, each in
// a buffer of its own that the extension hooks may rewrite.
#pragma once
#include <stdint.h>

// A block of twice the expanded length plus one byte (and at least
// `minimumCapacity`) holding `text` expanded, or null when it cannot be
// allocated or the expansion does not fit in the expansion work area (a cut
// value is never written). *length gets the expanded length and *capacity the
// block's size. Free with FreeBlock.
char* ExpandListText(const char* text, uint32_t minimumCapacity, uint32_t* length,
                     uint32_t* capacity);
