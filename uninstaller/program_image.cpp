#include "uninstaller/program_image.h"

#include "base/byte_order.h"
#include "package/program_image.h"

namespace {

const uint32_t kNewHeaderOffsetAt = 0x3C;  // in the DOS header
const uint32_t kFileHeaderSize = 20;
const uint32_t kSectionHeaderSize = 40;
const uint32_t kWinCertificateHeader = 8;  // dwLength, wRevision, wCertificateType
const uint8_t kDerSequence = 0x30;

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

// The headers' facts that both questions below need; false when the file
// does not start with executable headers.
struct Headers {
    uint32_t optionalAt, optionalSize, sectionCount;
};

bool ReadHeaders(const uint8_t* file, uint32_t length, Headers* h) {
    if (length < kNewHeaderOffsetAt + 4 || file[0] != 'M' || file[1] != 'Z') return false;
    const uint32_t pe = ReadU32(file + kNewHeaderOffsetAt);
    if (pe > length || length - pe < 4 + kFileHeaderSize) return false;
    if (file[pe] != 'P' || file[pe + 1] != 'E' || file[pe + 2] || file[pe + 3]) return false;
    const uint8_t* header = file + pe + 4;
    h->sectionCount = ReadU16(header + 2);
    h->optionalSize = ReadU16(header + 16);
    h->optionalAt = pe + 4 + kFileHeaderSize;
    // Both are 16-bit, so the table's end cannot wrap around.
    const uint32_t table = h->optionalAt + h->optionalSize;
    return h->sectionCount != 0 && table <= length &&
           (length - table) / kSectionHeaderSize >= h->sectionCount;
}

}  // namespace

bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end) {
    Headers h;
    if (!ReadHeaders(file, length, &h)) return false;
    const uint32_t table = h.optionalAt + h.optionalSize;
    uint32_t last = table + h.sectionCount * kSectionHeaderSize;
    for (uint32_t i = 0; i < h.sectionCount; ++i) {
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

uint32_t LogDigestStart(const uint8_t* file, uint32_t length) {
    const uint32_t signature = CertificateTableAt(file, length);
    return signature ? signature + kWinCertificateHeader : 0;
}
