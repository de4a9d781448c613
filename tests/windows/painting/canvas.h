// A memory device context drawing into a 32-bit bitmap whose pixels the test
// reads back directly, and the package state the painting code reads.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <ostream>
#include <vector>

#include "package/setup_package.h"

namespace painting {

const COLORREF kBlank = RGB(0x12, 0x34, 0x56);  // what the canvas holds before drawing

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive; all 0 when empty
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
void PrintTo(const Box& b, std::ostream* os);

class Canvas {
  public:
    Canvas(int width, int height, COLORREF fill = kBlank);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    RECT Client() const { return {0, 0, width_, height_}; }
    COLORREF At(int x, int y) const;
    // Every pixel in `colour`; the box around them.
    Box Find(COLORREF colour) const;
    // The box around every pixel that is not `fill`.
    Box Changed(COLORREF fill = kBlank) const;
    bool RowIs(int y, COLORREF colour) const;
    bool ColumnIs(int x, COLORREF colour) const;

  private:
    template <typename Match>
    Box BoxOf(Match match) const;
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* pixels_;
};

// Sets the package's picture table, configuration record and background items
// for one test and puts back what was there before.
class PackageScope {
  public:
    PackageScope();
    ~PackageScope();
    void PictureTable(const std::vector<uint8_t>& table);
    void BackgroundPicture(const std::vector<uint8_t>& file);
    void Config(uint32_t flags, COLORREF first, COLORREF second, uint32_t barFlags = 0,
                COLORREF barColour = 0);

  private:
    SetupPackage saved_;
    std::vector<uint8_t> table_, background_, config_;
};

}  // namespace painting
