/*
 * Turns author picture files into plain RGB pixels and writes them in the two Windows bitmap
 * layouts the installer uses. DecodePicture has stb_image expand any input to RGBA, enforces the
 * size limits, and flattens alpha over the matte colour. LoadPicture reads a file first and
 * prefixes errors with the caller's context. PackedDib lays a Picture out as a BITMAPINFOHEADER
 * followed by bottom-up BGR rows; BitmapFile puts a file header in front of that.
 */
#include "tools/pack/picture_file.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <memory>

#include "base/byte_order.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

// Three bytes per pixel, rounded up to a multiple of 4: width 5 gives 15 bytes, which becomes 16.
uint32_t RowStride(int32_t width) { return (static_cast<uint32_t>(width) * 3 + 3) & ~3u; }

// Straight alpha over an opaque matte, rounded to the nearest value.
uint8_t Over(uint8_t value, uint8_t alpha, uint8_t matte) {
    // Computed in int, so the largest sum, 255*255+127, cannot overflow. For example, value 255,
    // alpha 128 and matte 0 give (32640+127)/255 = 128.
    return static_cast<uint8_t>((value * alpha + matte * (255 - alpha) + 127) / 255);
}

}  // namespace

Picture DecodePicture(const Bytes& file, const std::string& name, uint32_t matte) {
    if (file.empty()) throw PackError(name + ": the picture file is empty");
    // stbi_load_from_memory takes its length as an int, so larger files could not be passed.
    if (file.size() > 0x7FFFFFFF) throw PackError(name + ": the picture file is too large");
    int width = 0, height = 0, channels = 0;
    // The deleter frees stb's buffer on every path, including the size error thrown below.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                              &channels, 4),
        stbi_image_free);
    if (!pixels)
        throw PackError(name + ": not a readable PNG, BMP or JPEG picture (" +
                        stbi_failure_reason() + ")");
    // With each side at most 4096, the pixel count and the row stride times height stay far inside
    // 32 bits.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw PackError(name + ": the picture is " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels; at most " +
                        std::to_string(kMaxPictureSide) + " on each side");
    // A COLORREF holds red in the low byte, then green, then blue.
    const uint8_t matteRgb[3] = {static_cast<uint8_t>(matte), static_cast<uint8_t>(matte >> 8),
                                 static_cast<uint8_t>(matte >> 16)};
    Picture picture;
    picture.width = width;
    picture.height = height;
    const size_t count = static_cast<size_t>(width) * height;
    picture.rgb.resize(count * 3);
    const stbi_uc* in = pixels.get();
    for (size_t i = 0; i < count; ++i, in += 4)
        for (int c = 0; c < 3; ++c) picture.rgb[i * 3 + c] = Over(in[c], in[3], matteRgb[c]);
    return picture;
}

Picture LoadPicture(const std::string& path, const std::string& where, uint32_t matte) {
    try {
        // Only PackError is re-thrown with `where` in front; other exceptions pass through
        // unchanged.
        return DecodePicture(ReadWholeFile(path, "picture"), "picture '" + path + "'", matte);
    } catch (const PackError& error) { throw PackError(where + error.what()); }
}

Bytes PackedDib(const Picture& p) {
    const uint32_t stride = RowStride(p.width);
    const uint32_t imageSize = stride * static_cast<uint32_t>(p.height);
    // Zero-filled, so the header fields not written (compression BI_RGB, resolution, colour
    // counts) and every row's padding bytes are zero.
    Bytes dib(kInfoHeaderSize + imageSize, 0);
    uint8_t* h = dib.data();
    WriteU32(h + 0, kInfoHeaderSize);                  // biSize
    WriteU32(h + 4, static_cast<uint32_t>(p.width));   // biWidth
    WriteU32(h + 8, static_cast<uint32_t>(p.height));  // biHeight > 0: rows bottom-up
    WriteU16(h + 12, 1);                               // biPlanes
    WriteU16(h + 14, 24);                              // biBitCount
    WriteU32(h + 20, imageSize);                       // biSizeImage; BI_RGB, no colour table
    for (int32_t y = 0; y < p.height; ++y) {
        const uint8_t* from = &p.rgb[static_cast<size_t>(y) * p.width * 3];
        // Row y of the top-down source goes to row height-1-y, because a positive height means
        // bottom-up rows.
        uint8_t* to = h + kInfoHeaderSize + static_cast<size_t>(p.height - 1 - y) * stride;
        for (int32_t x = 0; x < p.width; ++x, from += 3, to += 3) {
            // The source's red, green, blue order is reversed to the blue, green, red order of a
            // DIB.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return dib;
}

Bytes BitmapFile(const Picture& picture) {
    const Bytes dib = PackedDib(picture);
    Bytes file(kFileHeaderSize + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    WriteU32(&file[2], static_cast<uint32_t>(file.size()));  // bfSize
    // The pixels start right after both headers, at 14 + 40 = 54, since a 24-bit DIB has no colour
    // table.
    WriteU32(&file[10], kFileHeaderSize + kInfoHeaderSize);  // bfOffBits
    std::copy(dib.begin(), dib.end(), file.begin() + kFileHeaderSize);
    return file;
}

}  // namespace kpack
