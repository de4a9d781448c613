// Pictures for tests, byte by byte: packed device-independent bitmaps and
// picture tables, so that a test can build exactly the sound or damaged picture
// it needs.
#pragma once
#include <stdint.h>

#include <functional>
#include <vector>

namespace picture {

using Bytes = std::vector<uint8_t>;

struct DibShape {
    int32_t width = 4;
    int32_t height = 4;  // written as given: negative for top-down rows
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colourCount = 0;       // biClrUsed as written
    std::vector<uint32_t> palette;  // colour table entries (COLORREF), written as given
};

// The pixel at (x, y), y = 0 being the top row: a COLORREF for 24 and 32 bits,
// a colour table index for 8 bits or fewer, the raw value for 16 bits.
using PixelFn = std::function<uint32_t(int32_t x, int32_t y)>;

// Header, colour table (plus the three masks 0xF800, 0x07E0, 0x001F or
// 0xFF0000, 0xFF00, 0xFF first for bit-mask pictures) and rows.
Bytes Dib(const DibShape& shape, const PixelFn& pixel);
// A 24-bit picture of one colour.
Bytes SolidDib(int32_t width, int32_t height, uint32_t colour);

// u32 count, the offsets, then the pictures in order; an empty picture gets a
// table entry of 0.
Bytes PictureTable(const std::vector<Bytes>& pictures);

// A bitmap file image: a 14-byte file header, then the packed bitmap.
Bytes BitmapFile(const Bytes& dib);

}  // namespace picture
