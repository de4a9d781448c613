// Bounds-checked views of the pictures a package carries: the wizard's band
// pictures (the picture table, chunk 0x1436) and the main window's background
// picture (a bitmap file image, chunk 0x1437). A view is handed out only when
// the header, colour table and pixel bits all lie inside the chunk, so that the
// drawing calls can never read past it.
#pragma once
#include <stdint.h>

namespace dib_layout {
enum : uint32_t {
    headerSize = 0,
    width = 4,
    height = 8,     // positive: rows bottom-up; negative: top-down
    planes = 12,    // u16
    bitCount = 14,  // u16
    compression = 16,
    colourCount = 32,  // biClrUsed
    size = 40,
    fileHeaderSize = 14,  // the file header that precedes a background picture
};
}  // namespace dib_layout

enum DibCompression : uint32_t { kDibRgb = 0, kDibBitFields = 3 };

// Larger pictures than this are taken for damaged data rather than drawn.
const int32_t kMaxPictureSide = 16384;

struct PictureView {
    const uint8_t* header;  // the 40-byte header, followed by the colour table
    const uint8_t* bits;    // the pixel rows
    int32_t width;
    int32_t height;  // always positive, whichever way the rows run
    uint16_t bitCount;
    uint32_t colourTableBytes;  // between the header and the bits (bit masks included)
};

// Checks a packed device-independent bitmap of `length` bytes: header size 40,
// width and height non-zero and at most kMaxPictureSide, 1 plane, 1/4/8/16/24/32
// bits per pixel, uncompressed (or bit masks for 16 and 32 bits), at most 256
// colour table entries (no more than the bit count can address) and every pixel
// row inside. False, with `view` untouched, for anything else.
bool ViewPackedPicture(const uint8_t* dib, uint32_t length, PictureView* view);

// Picture `index` (counting from 1) of a picture table of `length` bytes: u32
// count, then count u32 offsets from the table's start. An index of 0 or past
// the count, an offset of 0 or one that does not lead past the offsets to a
// sound picture all give false: no picture.
bool FindTablePicture(const uint8_t* table, uint32_t length, int32_t index, PictureView* view);

// The background picture: a bitmap file image whose packed bitmap starts after
// the 14-byte file header, which is not read.
bool ViewBackgroundPicture(const uint8_t* body, uint32_t length, PictureView* view);
