#include "package/program_image.h"

#include "base/byte_order.h"

namespace {
enum : uint32_t {
    kDosHeaderSize = 0x40,
    kPeOffsetField = 0x3C,
    kPeSignature = 0x00004550,  // "PE\0\0"
    kFileHeaderSize = 20,
    kSignatureAndFileHeader = 4 + kFileHeaderSize,
    kSectionHeaderSize = 40,
};
const uint16_t kDosSignature = 0x5A4D;  // "MZ"
}  // namespace

const char kUninstallerNotAProgram[] = "the uninstaller program is not a Windows program";

uint32_t PeHeaderOffset(const uint8_t* image, uint32_t length) {
    if (!image || length < kDosHeaderSize || ReadU16(image) != kDosSignature) return 0;
    const uint32_t pe = ReadU32(image + kPeOffsetField);
    if (pe < kDosHeaderSize || pe > length || length - pe < kSignatureAndFileHeader ||
        ReadU32(image + pe) != kPeSignature)
        return 0;
    return pe;
}

bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end) {
    // Looser than PeHeaderOffset: only the section table matters here, so a
    // PE header that overlaps the DOS header is still read.
    if (length < kPeOffsetField + 4 || ReadU16(file) != kDosSignature) return false;
    const uint32_t pe = ReadU32(file + kPeOffsetField);
    if (pe > length || length - pe < kSignatureAndFileHeader || ReadU32(file + pe) != kPeSignature)
        return false;
    const uint8_t* header = file + pe + 4;
    const uint32_t sectionCount = ReadU16(header + 2);
    const uint32_t optionalSize = ReadU16(header + 16);
    // Both are 16-bit, so the table's end cannot wrap around.
    const uint32_t table = pe + kSignatureAndFileHeader + optionalSize;
    if (sectionCount == 0 || table > length || (length - table) / kSectionHeaderSize < sectionCount)
        return false;
    uint32_t last = table + sectionCount * kSectionHeaderSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint8_t* section = file + table + i * kSectionHeaderSize;
        const uint32_t rawSize = ReadU32(section + 16), rawAt = ReadU32(section + 20);
        if (rawSize == 0) continue;
        if (rawAt > length || rawSize > length - rawAt) return false;
        if (rawAt + rawSize > last) last = rawAt + rawSize;
    }
    *end = last;
    return true;
}
