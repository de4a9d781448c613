// Pictures for the wizard's bands and the full-screen background: author files
// (PNG, BMP or JPEG) decoded to plain pixels, and the two forms the installer
// draws from them: a packed 24-bit DIB (picture table) and a bitmap file
// (background picture).
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

// Pixels top-down, 3 bytes each (red, green, blue), no padding.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    Bytes rgb;
};

// The largest side accepted: far beyond any screen of the installer's systems,
// and small enough that a picture always fits in a package chunk.
constexpr int32_t kMaxPictureSide = 4096;

// Decodes `file` (the bytes of a PNG, BMP or JPEG). Transparent pixels are laid
// over `matte` (a COLORREF), the colour of the band the picture is drawn on.
// Throws PackError naming `name` when the bytes are no picture of those kinds
// or the picture is empty or too large.
Picture DecodePicture(const Bytes& file, const std::string& name, uint32_t matte);

// Reads and decodes the file at `path`; errors name the path after `where`.
Picture LoadPicture(const std::string& path, const std::string& where, uint32_t matte);

// BITMAPINFOHEADER (40 bytes, 24 bits per pixel, uncompressed) and the pixel
// rows bottom-up in blue, green, red order, each row padded to 4 bytes.
Bytes PackedDib(const Picture& picture);

// A bitmap file: the 14-byte file header in front of PackedDib.
Bytes BitmapFile(const Picture& picture);

}  // namespace kpack
