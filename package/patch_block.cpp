/*
 * Reads one patch block in a fixed order: the flags, the length, an optional compressed size, a
 * bounds check, the allocation and then the contents. TakeField keeps `available` and `used` in
 * step, so `stored` reports the header bytes plus the contents. Stored contents are copied in
 * directly. Compressed contents are decoded straight into the allocation, which is capped at the
 * block's length.
 */
#include "package/patch_block.h"

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/patch_format.h"
#include "package/stream_decoder.h"

namespace {

// A u16 or u32 field of the header, counted against what is available.
bool TakeField(PackageFile* source, bool wide, uint32_t* available, uint32_t* used,
               uint32_t* value) {
    // The flag bit picks the width. Both counters move only after a successful read, so a failed
    // read leaves them unchanged.
    const uint32_t width = wide ? 4 : 2;
    uint8_t raw[4];
    if (*available < width || ReadArchive(source, raw, width) != 0) return false;
    *available -= width;
    *used += width;
    *value = wide ? ReadU32(raw) : ReadU16(raw);
    return true;
}

int ReadContents(PackageFile* source, uint8_t flags, uint32_t compressedSize, PatchBlock* block) {
    if (!(flags & kPatchBlockCompressed))
        return ReadArchive(source, block->data, block->length) == 0 ? kPatchBlockOk
                                                                    : kPatchBlockDamaged;
    uint8_t method = 0;
    // The compressed size includes the method byte, so it must be at least 1, and the stream is
    // given the remaining bytes.
    if (compressedSize < 1 || ReadArchive(source, &method, 1) != 0) return kPatchBlockDamaged;
    StreamOutput output = {};
    output.block = block->data;
    output.inPlace = true;
    output.limit = block->length;
    // Any method byte other than zlib takes the bzip2 detail base.
    output.detailBase = method == kMethodZlib ? kZlibEntryInit : kBzip2EntryInit;
    switch (DecodeStream(method, source, compressedSize - 1, &output)) {
    case kStreamOk: return kPatchBlockOk;
    case kStreamNoMemory: return kPatchBlockNoMemory;
    case kStreamReadError: return kPatchBlockDamaged;
    default: return kPatchBlockBadStream;
    }
}

}  // namespace

int ReadPatchBlock(PackageFile* source, uint32_t available, uint32_t maxLength, PatchBlock* block,
                   uint32_t* stored) {
    *block = PatchBlock{nullptr, 0};
    *stored = 0;
    uint8_t flags = 0;
    if (available < 1 || ReadArchive(source, &flags, 1) != 0) return kPatchBlockDamaged;
    uint32_t used = 1, length = 0;
    --available;
    if (!TakeField(source, flags & kPatchBlockLength32, &available, &used, &length))
        return kPatchBlockDamaged;
    // A zero length ends the block right after its length field. No compressed size is read, even
    // when the compressed flag is set, and `data` stays null. For example, with a u16 length,
    // `stored` is 3.
    if (length == 0) {
        *stored = used;
        return kPatchBlockOk;
    }
    // For a stored block the contents are the length itself, and a compressed block replaces this
    // with its compressed size. For example, flags 0x1, u16 length 1000 and u16 size 300 give
    // `used` 5 and `stored` 305.
    uint32_t contents = length;
    if ((flags & kPatchBlockCompressed) &&
        !TakeField(source, flags & kPatchBlockCompressedSize32, &available, &used, &contents))
        return kPatchBlockDamaged;
    // Checked before anything is allocated: a damaged length must not cost
    // gigabytes of memory, nor read into the next entry's data.
    if (length > maxLength || contents > available) return kPatchBlockDamaged;
    block->data = static_cast<uint8_t*>(AllocateBlock(length));
    if (!block->data) return kPatchBlockNoMemory;
    block->length = length;
    const int rc = ReadContents(source, flags, contents, block);
    // On any failure the allocation is freed and `stored` stays 0, so the caller gets the empty
    // block the header promises.
    if (rc != kPatchBlockOk) {
        FreePatchBlock(block);
        return rc;
    }
    *stored = used + contents;
    return kPatchBlockOk;
}

void FreePatchBlock(PatchBlock* block) {
    if (block->data) FreeBlock(block->data);
    *block = PatchBlock{nullptr, 0};
}
