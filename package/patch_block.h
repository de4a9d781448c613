// Reading one block of a patch entry's data (a flags byte, a u16 or u32
// length, for a compressed block a u16 or u32 compressed size, then the
// contents) into memory, through the archive reader.
#pragma once
#include <stdint.h>

#include "package/package_file.h"

struct PatchBlock {
    uint8_t* data;  // owned (FreeBlock); null when the block is empty
    uint32_t length;
};

enum PatchBlockResult : int {
    kPatchBlockOk = 0,
    kPatchBlockNoMemory,
    kPatchBlockBadStream,  // the compressed contents do not decode to exactly `length` bytes
    kPatchBlockDamaged,    // a read failed, or the header claims more than there can be
};

// Reads a block from `source` (positioned at its flags byte) with ReadArchive.
// `available` is the number of the entry's stored bytes from that position
// on: a block that claims more is damaged, and so is one whose contents would
// be longer than `maxLength` (what the rebuilt file could use). `stored`
// receives the bytes the block occupies, header included: a compressed
// stream may end before its stored bytes do, so the caller positions the
// source for the next block itself. On failure the block is empty.
int ReadPatchBlock(PackageFile* source, uint32_t available, uint32_t maxLength, PatchBlock* block,
                   uint32_t* stored);

// Frees the block's contents and empties it.
void FreePatchBlock(PatchBlock* block);
