#include "package/program_image.h"

#include "base/byte_order.h"

namespace {
enum : uint32_t {
    kDosHeaderSize = 0x40,
    kPeOffsetField = 0x3C,
    kPeSignature = 0x00004550,  // "PE\0\0"
    kSignatureAndFileHeader = 4 + 20,
    kOptionalSizeField = 4 + 16,
    // The data directories follow the optional header's fixed fields, the
    // last of which counts them; the security directory is the fifth.
    kDirectoriesPe32 = 96,
    kDirectoriesPe32Plus = 112,
    kSecurityDirectory = 4,
    kDirectoryEntrySize = 8,
};
const uint16_t kPe32PlusMagic = 0x20B;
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

uint32_t SecurityDirectoryAt(const uint8_t* image, uint32_t length) {
    const uint32_t pe = PeHeaderOffset(image, length);
    if (!pe) return 0;
    const uint32_t optional = pe + kSignatureAndFileHeader;
    const uint32_t optionalSize = ReadU16(image + pe + kOptionalSizeField);
    if (length - optional < 2) return 0;
    const uint32_t directories =
        ReadU16(image + optional) == kPe32PlusMagic ? kDirectoriesPe32Plus : kDirectoriesPe32;
    const uint32_t entry = directories + kSecurityDirectory * kDirectoryEntrySize;
    if (optionalSize < entry + kDirectoryEntrySize ||
        length - optional < entry + kDirectoryEntrySize ||
        ReadU32(image + optional + directories - 4) <= kSecurityDirectory)
        return 0;
    return optional + entry;
}
