/*
 * Checks at load that every page record named by the configuration record lies inside it, together
 * with its two control lists and the button bar's list. Also reads the bar's list. The inline
 * readers in the header rely on this check.
 */
#include "package/wizard_page.h"

#include "package/chunk_ids.h"

namespace {

// A list of `count` control records at `offset` lies inside the record.
bool ListFits(uint64_t offset, uint32_t count, uint32_t length) {
    // An empty list is never read, so its offset is not checked.
    if (count == 0) return true;
    // Computed in 64 bits, so a large offset plus count times the control size cannot wrap below
    // `length`.
    return offset + static_cast<uint64_t>(count) * control_layout::size <= length;
}

bool PageFits(const uint8_t* config, uint32_t length, uint32_t at) {
    // The page's fixed part must fit before its counts and list offsets are read. Those list
    // offsets count from the page's start.
    if (static_cast<uint64_t>(at) + page_layout::fixedSize > length) return false;
    const WizardPage* page = config + at;
    return ListFits(static_cast<uint64_t>(at) + ReadU32(page + page_layout::pageControls),
                    PageControlCount(page), length) &&
           ListFits(static_cast<uint64_t>(at) + ReadU32(page + page_layout::headerControls),
                    HeaderControlCount(page), length);
}

}  // namespace

uint32_t BarControlCount(const uint8_t* config) {
    return ReadU32(config + config_layout::barControlCount);
}

const PageControl* BarControls(const uint8_t* config) {
    return config + ReadU32(config + config_layout::barControlsOffset);
}

bool WizardRecordsFit(const uint8_t* config, uint32_t length) {
    if (length < config_layout::fixedSize) return false;
    for (uint32_t type = 0; type < kPageTypeCount; ++type) {
        uint32_t at = ReadU32(config + config_layout::pageOffsets + 4 * type);
        // Offset 0 means this page type is absent. A page may not begin inside the configuration's
        // fixed part.
        if (at != 0 && (at < config_layout::fixedSize || !PageFits(config, length, at)))
            return false;
    }
    return ListFits(ReadU32(config + config_layout::barControlsOffset), BarControlCount(config),
                    length);
}
