// Feeds arbitrary bytes to the archive member decoder as one stored member: it
// must report a result code, never crash, overrun a buffer or loop for ever.
#include <stdint.h>
#include <stdio.h>

#include "engine/decompress_entry.h"
#include "package/archive_stream.h"

namespace {
// The file entry's size bounds what a member may expand to, as in the
// installer: a decompression bomb must stop at the limit, not after it.
const uint32_t kOutputLimit = 4u * 1024 * 1024;

bool CountingWrite(void* sink, const void*, uint32_t length) {
    *static_cast<uint64_t*>(sink) += length;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The member is read from memory, as a part file would be read from disk.
    if (size == 0) return 0;
    PackageFile file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    uint64_t total = 0;
    EntryOutput output = {CountingWrite, &total, kOutputLimit};
    uint32_t count = 0, sum = 0;
    // The last byte picks between an exact stored size and "the rest of the file".
    uint32_t stored = size > 0 && (data[size - 1] & 1) ? 0 : static_cast<uint32_t>(size);
    int result = DecompressEntry(output, &file, stored, &count, &sum);
    if (result == kEntryOk && count != total)
        __builtin_trap();                        // the count must match what was written
    if (total > kOutputLimit) __builtin_trap();  // never more than the entry's size
    ClosePackageFile(file);
    return 0;
}
