// The variant text record (chunk 0x143E): names, default folder and where to
// find a better one, the page sequence, and the 13 message sections.
#pragma once
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

namespace kpack {

using MessageSections = std::array<std::vector<std::string>, 13>;

struct VariantRecordInput {
    uint16_t variantFlags = 0;
    uint32_t wizardFlags = 0;
    std::string productName;
    std::string variantName;
    std::string defaultFolder;
    uint32_t folderRegRoot = 2;  // 0 HKCR, 1 HKCU, 2 HKLM, 3 HKU
    std::string folderRegKey;
    std::string folderRegValue;
    std::string folderIniFile;
    std::string folderIniSection;
    std::string folderIniKey;
    std::vector<uint8_t> pageSequence;  // page types, without the 0xFF terminator
    MessageSections sections;           // every section is written, empty ones with count 0
};

// Room in the record for page types before the terminator.
constexpr size_t kMaxPageSequence = 14;

Bytes BuildVariantRecord(const VariantRecordInput& input);

}  // namespace kpack
