// The title style record (chunk 0x143D): how the full-screen background draws
// its title text.
#pragma once
#include <stdint.h>

namespace title_style_layout {
enum : uint32_t {
    shadowColour = 0,  // COLORREF
    textColour = 4,    // COLORREF
    alignment = 8,     // 0 = left, anything else = right
    font = 12,         // LOGFONTA, 60 bytes
    fontSize = 60,
    size = 72,
};
}  // namespace title_style_layout
