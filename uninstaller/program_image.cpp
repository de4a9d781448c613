#include "uninstaller/program_image.h"

#include "base/byte_order.h"

namespace {

const uint32_t kNewHeaderOffsetAt = 0x3C;  // in the DOS header
const uint32_t kFileHeaderSize = 20;
const uint32_t kSectionHeaderSize = 40;

}  // namespace

bool FindProgramImageEnd(const uint8_t* file, uint32_t length, uint32_t* end) {
    if (length < kNewHeaderOffsetAt + 4 || file[0] != 'M' || file[1] != 'Z') return false;
    const uint32_t pe = ReadU32(file + kNewHeaderOffsetAt);
    if (pe > length || length - pe < 4 + kFileHeaderSize) return false;
    if (file[pe] != 'P' || file[pe + 1] != 'E' || file[pe + 2] || file[pe + 3]) return false;
    const uint8_t* header = file + pe + 4;
    const uint32_t sectionCount = ReadU16(header + 2);
    const uint32_t optionalSize = ReadU16(header + 16);
    // Both are 16-bit, so the table's end cannot wrap around.
    const uint32_t table = pe + 4 + kFileHeaderSize + optionalSize;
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
