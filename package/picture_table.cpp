#include "package/picture_table.h"

#include "base/byte_order.h"

namespace {

// Bytes between the header and the pixel rows: the three masks of a bit-mask
// picture, then the colour table. False when the header asks for more colour
// entries than its bit count can address or than any palette holds.
bool ColourTableBytes(uint16_t bitCount, uint32_t compression, uint32_t colours, uint32_t* bytes) {
    uint32_t addressable = bitCount <= 8 ? (1u << bitCount) : 256;
    if (colours > addressable) return false;
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    uint32_t masks = compression == kDibBitFields ? 3 : 0;
    *bytes = (masks + colours) * 4;
    return true;
}

bool KnownFormat(uint16_t bitCount, uint32_t compression) {
    switch (bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return compression == kDibRgb;
    case 16:
    case 32: return compression == kDibRgb || compression == kDibBitFields;
    default: return false;
    }
}

}  // namespace

bool ViewPackedPicture(const uint8_t* dib, uint32_t length, PictureView* view) {
    if (!dib || length < dib_layout::size) return false;
    if (ReadU32(dib + dib_layout::headerSize) != dib_layout::size) return false;
    int32_t width = ReadI32(dib + dib_layout::width);
    int32_t height = ReadI32(dib + dib_layout::height);
    if (height < 0 && height >= -kMaxPictureSide) height = -height;
    if (width <= 0 || width > kMaxPictureSide || height <= 0 || height > kMaxPictureSide)
        return false;
    uint16_t bitCount = ReadU16(dib + dib_layout::bitCount);
    uint32_t compression = ReadU32(dib + dib_layout::compression);
    if (ReadU16(dib + dib_layout::planes) != 1 || !KnownFormat(bitCount, compression)) return false;
    uint32_t tableBytes;
    if (!ColourTableBytes(bitCount, compression, ReadU32(dib + dib_layout::colourCount),
                          &tableBytes))
        return false;
    // Rows are padded to whole 32-bit words. With both sides bounded the product
    // fits easily in 64 bits.
    uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
    uint64_t needed = dib_layout::size + tableBytes + rowBytes * static_cast<uint64_t>(height);
    if (needed > length) return false;
    view->header = dib;
    view->bits = dib + dib_layout::size + tableBytes;
    view->width = width;
    view->height = height;
    view->bitCount = bitCount;
    view->colourTableBytes = tableBytes;
    return true;
}

bool FindTablePicture(const uint8_t* table, uint32_t length, int32_t index, PictureView* view) {
    if (!table || length < 4 || index <= 0) return false;
    uint32_t count = ReadU32(table);
    if (count > (length - 4) / 4 || static_cast<uint32_t>(index) > count) return false;
    uint32_t offset = ReadU32(table + 4 * static_cast<uint32_t>(index));
    // A picture starts after the offsets and runs at most to the end of the table.
    if (offset < 4 + 4 * count || offset >= length) return false;
    return ViewPackedPicture(table + offset, length - offset, view);
}

bool ViewBackgroundPicture(const uint8_t* body, uint32_t length, PictureView* view) {
    if (!body || length <= dib_layout::fileHeaderSize) return false;
    return ViewPackedPicture(body + dib_layout::fileHeaderSize, length - dib_layout::fileHeaderSize,
                             view);
}
