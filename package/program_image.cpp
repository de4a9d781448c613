#include "package/program_image.h"

#include "base/byte_order.h"

namespace {
enum : uint32_t {
    kDosHeaderSize = 0x40,
    kPeOffsetField = 0x3C,
    kPeSignature = 0x00004550,  // "PE\0\0"
    kSignatureAndFileHeader = 4 + 20,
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
