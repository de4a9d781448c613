/*
 * Test support for reading back what GDI drew and for swapping in package data. A Canvas is a
 * memory device context over a 32-bit top-down DIB section, whose pixels are read directly. Find
 * and Changed both scan every pixel through BoxOf, which returns a half-open bounding box, or all
 * zeros when nothing matches. PackageScope clears the global package's views on construction and
 * keeps the byte buffers they point into. It restores the state captured at construction when
 * destroyed, so a scope must outlive every paint call that reads it.
 */
#include "tests/windows/painting/canvas.h"

#include <ostream>

#include "base/byte_order.h"
#include "package/record_layout.h"

namespace painting {

void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << ")";
}

Canvas::Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top, so pixel (x, y) is at index y * width + x.
    info.bmiHeader.biHeight = -height;  // top-down: row y at pixels_ + y * width
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    // DIB pixels hold red in bits 16 to 23 and blue in bits 0 to 7, the reverse of COLORREF. For
    // example, RGB(220, 0, 0) is stored as 0x00DC0000.
    uint32_t raw = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    for (int i = 0; i < width * height; ++i) pixels_[i] = raw;
}

Canvas::~Canvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

COLORREF Canvas::At(int x, int y) const {
    // GdiFlush makes pending GDI drawing reach the section's bits before they are read directly.
    GdiFlush();
    uint32_t p = pixels_[y * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

template <typename Match>
Box Canvas::BoxOf(Match match) const {
    // The box starts inverted. The first match sets all four sides, and each later match can only
    // widen it.
    Box b = {width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (match(At(x, y))) {
                if (x < b.left) b.left = x;
                if (y < b.top) b.top = y;
                if (x + 1 > b.right) b.right = x + 1;
                if (y + 1 > b.bottom) b.bottom = y + 1;
            }
    // A match always makes right at least 1, so right still 0 means no pixel matched.
    if (b.right == 0) b = {0, 0, 0, 0};
    return b;
}

Box Canvas::Find(COLORREF colour) const {
    return BoxOf([colour](COLORREF c) { return c == colour; });
}

Box Canvas::Changed(COLORREF fill) const {
    return BoxOf([fill](COLORREF c) { return c != fill; });
}

bool Canvas::RowIs(int y, COLORREF colour) const {
    for (int x = 0; x < width_; ++x)
        if (At(x, y) != colour) return false;
    return true;
}

bool Canvas::ColumnIs(int x, COLORREF colour) const {
    for (int y = 0; y < height_; ++y)
        if (At(x, y) != colour) return false;
    return true;
}

PackageScope::PackageScope() : saved_(g_package) {
    g_package.pictureTable = {};
    g_package.backgroundPicture = {};
    g_package.titleText = {};
    g_package.titleStyle = {};
    // All flags and colours zero, so a test sees only the config it sets itself.
    Config(0, 0, 0);
}

PackageScope::~PackageScope() { g_package = saved_; }

void PackageScope::PictureTable(const std::vector<uint8_t>& table) {
    table_ = table;
    g_package.pictureTable = {table_.data(), static_cast<uint32_t>(table_.size())};
}

void PackageScope::BackgroundPicture(const std::vector<uint8_t>& file) {
    background_ = file;
    g_package.backgroundPicture = {background_.data(), static_cast<uint32_t>(background_.size())};
}

void PackageScope::Config(uint32_t flags, COLORREF first, COLORREF second, uint32_t barFlags,
                          COLORREF barColour) {
    // Each call rebuilds the config from zeros, so flags from an earlier call do not carry over.
    // g_package.config is then re-pointed, since assign may move the buffer.
    config_.assign(config_layout::fixedSize, 0);
    WriteU32(&config_[config_layout::configFlags], flags);
    WriteU32(&config_[config_layout::gradientStart], first);
    WriteU32(&config_[config_layout::gradientEnd], second);
    WriteU32(&config_[config_layout::barFlags], barFlags);
    WriteU32(&config_[config_layout::barColour], barColour);
    g_package.config = {config_.data(), static_cast<uint32_t>(config_.size())};
}

}  // namespace painting
