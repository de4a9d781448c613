// Feeds arbitrary bytes to the patch decoder: a source file and the stored
// patch data (both blocks) to rebuild from it. It must report a result code,
// never read outside the blocks or the source, never hand the sink more than
// the file size, and never crash or loop for ever.
//
// Input: u16 source length, u32 file size (the low 20 bits), the source
// bytes, then the patch data.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/byte_order.h"
#include "package/patch_block.h"
#include "package/patch_commands.h"
#include "package/patch_format.h"

namespace {

const size_t kHeader = 6;

struct Source {
    const uint8_t* data;
    uint32_t size;
};

bool ReadSource(void* context, uint32_t position, void* buffer, uint32_t length) {
    const Source* s = static_cast<const Source*>(context);
    if (position > s->size || length > s->size - position) __builtin_trap();
    memcpy(buffer, s->data + position, length);
    return true;
}

bool CountAppended(void* context, const void*, uint32_t length) {
    *static_cast<uint64_t*>(context) += length;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    size_t sourceLength = ReadU16(data);
    const uint32_t fileSize = ReadU32(data + 2) & 0xFFFFF;
    if (sourceLength > size - kHeader) sourceLength = size - kHeader;
    // A copy of the source, exactly its size, so that any read past it is caught.
    std::vector<uint8_t> old(data + kHeader, data + kHeader + sourceLength);
    const uint8_t* patch = data + kHeader + sourceLength;
    const size_t patchSize = size - kHeader - sourceLength;
    if (patchSize == 0) return 0;
    PackageFile file = fmemopen(const_cast<uint8_t*>(patch), patchSize, "rb");
    if (!file) return 0;
    PatchBlock commands = {}, literals = {};
    uint32_t used = 0, usedLiterals = 0;
    const uint32_t available = static_cast<uint32_t>(patchSize);
    int rc = ReadPatchBlock(&file, available, fileSize * kPatchMaxCommandBytesPerByte, &commands,
                            &used);
    if (rc == kPatchBlockOk && (used > available || !SeekPackageFile(file, used))) __builtin_trap();
    if (rc == kPatchBlockOk)
        rc = ReadPatchBlock(&file, available - used, fileSize, &literals, &usedLiterals);
    ClosePackageFile(file);
    if (rc == kPatchBlockOk) {
        if (usedLiterals > available - used) __builtin_trap();
        Source source = {old.data(), static_cast<uint32_t>(old.size())};
        uint64_t appended = 0;
        const PatchBlocks blocks = {commands.data, commands.length, literals.data,
                                    literals.length};
        const PatchSource from = {&source, source.size, ReadSource};
        const PatchSink to = {&appended, fileSize, CountAppended, nullptr};
        std::vector<uint8_t> copyBuffer(kPatchMaxCopy);
        uint32_t produced = 0;
        RunPatchCommands(blocks, from, to, copyBuffer.data(), &produced);
        if (appended != produced || appended > fileSize) __builtin_trap();
    }
    FreePatchBlock(&commands);
    FreePatchBlock(&literals);
    return 0;
}
