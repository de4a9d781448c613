/*
 * Fills the variant text record: a fixed-size area holds the flags, the registry root, the u32
 * written for each text by OptionalString and the page types; the message sections are appended
 * after it, and their positions are written back into the fixed area.
 */
#include "tools/pack/variant_record.h"

#include <stdexcept>

#include "package/record_layout.h"
#include "tools/pack/record_buffer.h"

namespace kpack {

Bytes BuildVariantRecord(const VariantRecordInput& in) {
    namespace L = variant_layout;
    // At most 14 types keeps the terminator inside the record: 14 types fill slots 0 to 13 and the
    // terminator takes slot 14.
    if (in.pageSequence.size() > kMaxPageSequence)
        throw std::invalid_argument("a page sequence holds at most " +
                                    std::to_string(kMaxPageSequence) + " pages");
    RecordBuffer record(L::fixedSize);
    record.PutU16(L::variantFlags, in.variantFlags);
    record.PutU32(L::wizardFlags, in.wizardFlags);
    record.PutU32(L::productName, record.OptionalString(in.productName));
    record.PutU32(L::variantName, record.OptionalString(in.variantName));
    record.PutU32(L::defaultFolder, record.OptionalString(in.defaultFolder));
    record.PutU32(L::folderRegRoot, in.folderRegRoot);
    record.PutU32(L::folderRegKey, record.OptionalString(in.folderRegKey));
    record.PutU32(L::folderRegValue, record.OptionalString(in.folderRegValue));
    record.PutU32(L::folderIniFile, record.OptionalString(in.folderIniFile));
    record.PutU32(L::folderIniSection, record.OptionalString(in.folderIniSection));
    record.PutU32(L::folderIniKey, record.OptionalString(in.folderIniKey));
    size_t i = 0;
    for (; i < in.pageSequence.size(); ++i) record.PutU8(L::pageSequence + i, in.pageSequence[i]);
    // After the loop, i equals the count, so an empty sequence is written as the terminator alone
    // in the first slot.
    record.PutU8(L::pageSequence + i, kPageSequenceEnd);
    for (size_t section = 0; section < in.sections.size(); ++section) {
        const auto& texts = in.sections[section];
        // The count is stored as a u16, so a section of more than 65535 texts cannot be written.
        if (texts.size() > 0xFFFF)
            throw std::invalid_argument("too many texts in one message section");
        // Two zero bytes reserve the section's count. That position is patched with the real count
        // and then stored as the section's offset, so even an empty section gets an offset and a
        // count of 0.
        uint32_t at = record.AppendBytes(Bytes(2, 0));
        record.PutU16(at, static_cast<uint16_t>(texts.size()));
        for (const std::string& text : texts) record.AppendString(text);
        record.PutU32(L::sectionOffsets + 4 * section, at);
    }
    return record.Take();
}

}  // namespace kpack
