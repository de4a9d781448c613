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
    kOptionalSizeField = 4 + 16,
    // The data directories follow the optional header's fixed fields, the
    // last of which counts them; the security directory is the fifth.
    kDirectoriesPe32 = 96,
    kDirectoriesPe32Plus = 112,
    kSecurityDirectory = 4,
    kDirectoryEntrySize = 8,
    kWinCertificateHeader = 8,  // dwLength, wRevision, wCertificateType
};
const uint16_t kPe32PlusMagic = 0x20B;
const uint8_t kDerSequence = 0x30;
const uint16_t kDosSignature = 0x5A4D;  // "MZ"
// The certificate table's file offset, 0 when the headers name none.
uint32_t CertificateTableAt(const uint8_t* file, uint32_t length) {
    const uint32_t security = SecurityDirectoryAt(file, length);
    return security && ReadU32(file + security + 4) ? ReadU32(file + security) : 0;
}

// Where the signature blob at `table` ends, rounded up to 8 bytes as the
// table's entries are: one DER SEQUENCE, whose header says its length.
// 0 when it is no such blob.
uint32_t SignatureEnd(const uint8_t* file, uint32_t length, uint32_t table) {
    const uint32_t der = table + kWinCertificateHeader;
    if (table > length || length - table < kWinCertificateHeader + 6 || file[der] != kDerSequence)
        return 0;
    uint32_t header = 2, body = file[der + 1];
    if (body & 0x80) {
        const uint32_t bytes = body & 0x7F;
        if (bytes == 0 || bytes > 3) return 0;
        header += bytes;
        body = 0;
        for (uint32_t i = 0; i < bytes; ++i) body = body << 8 | file[der + 2 + i];
    }
    const uint32_t blob = kWinCertificateHeader + header + body;
    if (blob > length - table) return 0;
    const uint32_t rounded = (blob + 7) & ~7u;
    return rounded > length - table ? 0 : table + rounded;
}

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
    // A signed program's table starts at the next 8-byte boundary.
    const uint32_t signature = CertificateTableAt(file, length);
    if (signature) {
        if (signature < last || signature - last >= 8) return false;
        last = SignatureEnd(file, length, signature);
        if (!last) return false;
    }
    *end = last;
    return true;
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

uint32_t LogDigestStart(const uint8_t* file, uint32_t length) {
    const uint32_t signature = CertificateTableAt(file, length);
    return signature ? signature + kWinCertificateHeader : 0;
}
