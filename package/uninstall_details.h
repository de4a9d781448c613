// The product details of a variant's uninstall registration (chunk
// kChunkUninstallDetails, one after the variant's text record): what Windows'
// list of installed programs shows beside the name. Older readers pass the
// chunk over as unknown.
//
// Body, little-endian: u32 estimated size in KiB (0: not known), then three
// NUL-terminated texts, each possibly empty: the version, the publisher, and
// the icon (a path below the installation folder; empty: the uninstaller's
// own). Bytes after the third text are left for later additions.
#pragma once
#include <stdint.h>

struct UninstallDetails {
    uint32_t estimatedSizeKb;
    const char* version;  // in place in the body
    const char* publisher;
    const char* icon;
};

// Reads `body` (`length` bytes). False, with `details` untouched, when the
// size is short or a text does not end inside the body.
bool ReadUninstallDetails(const uint8_t* body, uint32_t length, UninstallDetails* details);
