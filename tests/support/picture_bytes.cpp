/*
 * Writes bitmap bytes for picture tests. Dib fills a 40-byte header, an optional colour table, and
 * pixel rows padded to 4 bytes, taking each pixel from a caller's function. SolidDib is Dib with
 * one colour. PictureTable joins several pictures behind a count and an offset table, and
 * BitmapFile puts a 14-byte file header before a packed bitmap.
 */
#include "tests/support/picture_bytes.h"

#include <stdlib.h>

#include <algorithm>

#include "base/byte_order.h"

namespace picture {

namespace {

void Put32(Bytes& b, size_t at, uint32_t v) { WriteU32(&b[at], v); }

}  // namespace

Bytes Dib(const DibShape& shape, const PixelFn& pixel) {
    const int32_t rows = abs(shape.height);
    // Rows are rounded up to whole 32-bit words. Example: width 5 at 24 bits is 120 bits;
    // (120+31)/32 = 4 words, so each row takes 16 bytes.
    const size_t rowBytes = (static_cast<size_t>(shape.width) * shape.bitCount + 31) / 32 * 4;
    std::vector<uint32_t> table = shape.palette;
    // For compression 3, three masks go before the palette: 5-6-5 for 16 bits, 8-8-8 otherwise.
    if (shape.compression == 3) {
        if (shape.bitCount == 16)
            table.insert(table.begin(), {0xF800, 0x07E0, 0x001F});
        else
            table.insert(table.begin(), {0xFF0000, 0xFF00, 0xFF});
    }
    // The buffer is zero-filled at full size, so the |= packing below starts from clear bits, and
    // the header fields not written here stay 0.
    Bytes b(40 + 4 * table.size() + rowBytes * rows);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<uint32_t>(shape.width));
    Put32(b, 8, static_cast<uint32_t>(shape.height));
    WriteU16(&b[12], 1);
    WriteU16(&b[14], shape.bitCount);
    Put32(b, 16, shape.compression);
    // Offset 32 takes colourCount as given, even when the table holds a different number of
    // entries.
    Put32(b, 32, shape.colourCount);
    for (size_t i = 0; i < table.size(); ++i) {
        // Colour table entries are blue, green, red, 0; masks are plain numbers.
        uint32_t v = table[i];
        bool mask = shape.compression == 3 && i < 3;
        // Colour entries swap the red and blue bytes of the COLORREF. For example, red 0x0000FF is
        // written as 0xFF0000.
        Put32(b, 40 + 4 * i, mask ? v : ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    }
    uint8_t* bits = &b[40 + 4 * table.size()];
    for (int32_t y = 0; y < rows; ++y) {
        // Bottom-up rows store the top row last.
        int32_t stored = shape.height > 0 ? rows - 1 - y : y;
        uint8_t* row = bits + rowBytes * stored;
        for (int32_t x = 0; x < shape.width; ++x) {
            uint32_t v = pixel(x, y);
            switch (shape.bitCount) {
            // 1-bit pixels fill from the high bit; for example, x = 9 sets bit 6 of byte 1.
            case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
            // At 4 bits, an even x takes the high nibble and an odd x the low one.
            case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(v); break;
            case 16: WriteU16(row + 2 * x, static_cast<uint16_t>(v)); break;
            case 24:
                // The COLORREF's blue byte is written first, then green and red.
                row[3 * x] = static_cast<uint8_t>(v >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(v);
                break;
            case 32:
                WriteU32(row + 4 * x, ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
                break;
            }
        }
    }
    return b;
}

Bytes SolidDib(int32_t width, int32_t height, uint32_t colour) {
    DibShape shape;
    shape.width = width;
    shape.height = height;
    return Dib(shape, [colour](int32_t, int32_t) { return colour; });
}

Bytes PictureTable(const std::vector<Bytes>& pictures) {
    Bytes t(4 + 4 * pictures.size());
    Put32(t, 0, static_cast<uint32_t>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        // An empty picture leaves its entry at 0 and adds no bytes.
        if (pictures[i].empty()) continue;
        // Offsets count from the start of the table. With two pictures the table is 12 bytes, so
        // the first picture sits at 12.
        Put32(t, 4 + 4 * i, static_cast<uint32_t>(t.size()));
        t.insert(t.end(), pictures[i].begin(), pictures[i].end());
    }
    return t;
}

Bytes BitmapFile(const Bytes& dib) {
    Bytes file(14 + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    // Only the signature and the file size are set; the rest of the 14-byte header stays zero.
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    std::copy(dib.begin(), dib.end(), file.begin() + 14);
    return file;
}

}  // namespace picture
