/*
 * Reads the configuration record in place, turning stored offsets into pointers without checking
 * them against the length; PrepareConfig checks the offsets first and may rewrite the flags word
 * inside the record.
 */
#include "package/setup_config.h"

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/record_checks.h"
#include "package/wizard_page.h"

using namespace config_layout;

uint32_t ConfigU32(const SetupConfig& config, uint32_t offset) {
    return ReadU32(config.record + offset);
}

const char* ConfigString(const SetupConfig& config, uint32_t offsetField) {
    uint32_t offset = ConfigU32(config, offsetField);
    // An offset of 0 means absent, since the record's start holds the flags.
    return offset ? reinterpret_cast<const char*>(config.record + offset) : nullptr;
}

const uint8_t* ConfigPage(const SetupConfig& config, uint32_t pageType) {
    if (pageType >= kPageTypeCount) return nullptr;
    // Page type 3 reads the u32 at 126 + 12 = 138.
    uint32_t offset = ConfigU32(config, pageOffsets + 4 * pageType);
    return offset ? config.record + offset : nullptr;
}

const uint8_t* ConfigExtensionKey(const SetupConfig& config) {
    return config.record + extensionKey;
}

bool PrepareConfig(SetupConfig* config, bool forceWizard, bool* silent) {
    // The writer places every offset inside the record; a record that breaks that
    // is damaged, and is refused here rather than read out of bounds later.
    if (!WizardRecordsFit(config->record, config->length)) return false;
    const uint32_t stringFields[] = {installedKeyOffset, requiredFileOffset, downloadUrlOffset};
    for (uint32_t field : stringFields) {
        uint32_t offset = ConfigU32(*config, field);
        // Zero means absent; any other offset must reach a NUL inside the record.
        if (offset != 0 && !IsStringInRecord(config->record, config->length, offset)) return false;
    }
    uint32_t flags = ConfigFlags(*config);
    // /V clears the bit in the record itself, so later flag reads see it gone; *silent is only set
    // here, never cleared.
    if (flags & kUnattended) {
        if (forceWizard)
            WriteU32(config->record + configFlags, flags & ~static_cast<uint32_t>(kUnattended));
        else
            *silent = true;
    }
    return true;
}
