// The product details of a variant's uninstall registration (chunk
// kChunkUninstallDetails, one after the variant's text record): what Windows'
// list of installed programs shows beside the name. Older readers pass the
// chunk over as unknown.
//
// Body, little-endian: u32 estimated size in KiB (0: not known), then three
// NUL-terminated texts, each possibly empty: the version, the publisher, and
// the icon (a path below the installation folder; empty: the uninstaller's
// own). Then, optionally, three more texts (the help link, the about link and
// the comments) and a u8 of kUninstall* bits. Readers of the first three texts
// only pass the additions over, and a package without them is unchanged.
// Bytes after the flags are left for later additions.
#pragma once
#include <stdint.h>

// The bits of the details' flags byte: the list of installed programs offers
// no Change or no Repair for the product.
enum : uint8_t { kUninstallNoModify = 0x01, kUninstallNoRepair = 0x02 };

struct UninstallDetails {
    uint32_t estimatedSizeKb;
    const char* version;  // in place in the body
    const char* publisher;
    const char* icon;
    const char* helpLink;   // "" when the body stops before it
    const char* aboutLink;  // ""
    const char* comments;   // ""
    uint8_t flags;          // 0 when the body stops before it
};

// Reads `body` (`length` bytes). False, with `details` untouched, when the
// size is short or one of the first three texts does not end inside the body.
// An addition that is cut short counts as absent, together with all after it.
bool ReadUninstallDetails(const uint8_t* body, uint32_t length, UninstallDetails* details);
