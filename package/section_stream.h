// Section streams: records with the chunks' 8-byte header (u16 tag, u16 flags,
// u32 size) and a body, back to back. An installed uninstaller carries its texts, the
// uninstall log and a variant's uninstall data in this form after its program.
#pragma once
#include <stdint.h>

// True when `data` is whole sections back to back, the last one ending exactly
// at `length`, and none of them an end record: a block copied into an
// uninstall log must not let its reader lose its place, nor end the log early.
// An empty block is a stream of no sections.
bool IsSectionStream(const uint8_t* data, uint32_t length);
