// Typed read access to the wizard's page records and their control records,
// used in place inside the configuration record. PrepareConfig checks every
// record and list once at load (WizardRecordsFit), so these readers trust them.
#pragma once
#include <stdint.h>

#include "base/byte_order.h"
#include "package/record_layout.h"

typedef uint8_t WizardPage;   // a page record, page_layout
typedef uint8_t PageControl;  // one 32-byte control record, control_layout

inline uint32_t PageFlags(const WizardPage* page) { return ReadU32(page + page_layout::flags); }
// A colour, width, height or picture index of the page (page_layout offset).
inline int32_t PageValue(const WizardPage* page, uint32_t offset) { return ReadI32(page + offset); }
inline uint16_t PageControlCount(const WizardPage* page) {
    return ReadU16(page + page_layout::pageControlCount);
}
inline uint16_t HeaderControlCount(const WizardPage* page) {
    return ReadU16(page + page_layout::headerControlCount);
}
// The first control record of the page body or of the header band; only
// meaningful when the matching count is not 0.
inline const PageControl* PageControls(const WizardPage* page) {
    return page + ReadU32(page + page_layout::pageControls);
}
inline const PageControl* HeaderControls(const WizardPage* page) {
    return page + ReadU32(page + page_layout::headerControls);
}

inline uint16_t ControlKindOf(const PageControl* c) { return ReadU16(c + control_layout::kind); }
inline uint16_t ControlId(const PageControl* c) { return ReadU16(c + control_layout::id); }
// A style, extended style, flags or edge of the control (control_layout offset).
inline uint32_t ControlValue(const PageControl* c, uint32_t offset) { return ReadU32(c + offset); }
inline const PageControl* NextControl(const PageControl* c) { return c + control_layout::size; }

// The button bar's control list, from the configuration record.
uint32_t BarControlCount(const uint8_t* config);
const PageControl* BarControls(const uint8_t* config);

// True when every page record named by the configuration record lies inside
// it, and so do its two control lists and the button bar's list (each count
// times 32 bytes, computed without overflow). An empty list is not read and
// may name any offset.
bool WizardRecordsFit(const uint8_t* config, uint32_t length);
