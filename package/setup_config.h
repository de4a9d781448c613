// Typed read access to the configuration record (chunk 0x1435), used in place.
#pragma once
#include <stdint.h>

#include "package/record_layout.h"

struct SetupConfig {
    uint8_t* record;  // the decompressed chunk body, owned by the package
    uint32_t length;
};

// Checks the record's offsets against its length and applies /V: with the
// unattended flag set, /V clears the flag in the loaded record, otherwise the run
// becomes silent. False when the record is damaged.
bool PrepareConfig(SetupConfig* config, bool forceWizard, bool* silent);

uint32_t ConfigU32(const SetupConfig& config, uint32_t offset);
inline int32_t ConfigI32(const SetupConfig& config, uint32_t offset) {
    return static_cast<int32_t>(ConfigU32(config, offset));
}
inline uint32_t ConfigFlags(const SetupConfig& config) {
    return ConfigU32(config, config_layout::configFlags);
}
// A string named by one of the relative offset fields; null when absent.
const char* ConfigString(const SetupConfig& config, uint32_t offsetField);
// The page record of a page type (0 to 12), null when the package has none.
const uint8_t* ConfigPage(const SetupConfig& config, uint32_t pageType);
const uint8_t* ConfigExtensionKey(const SetupConfig& config);
