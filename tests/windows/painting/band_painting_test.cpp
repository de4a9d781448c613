// The wizard's bands drawn by PaintHeaderBand, PaintSidePanel and PaintButtonBar
// from a hand-made page record and picture table, read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>

#include "base/byte_order.h"
#include "package/record_layout.h"
#include "tests/support/picture_bytes.h"
#include "tests/windows/painting/canvas.h"
#include "wizard/band_painting.h"

using namespace painting;

namespace {

const COLORREF kGreen = RGB(0, 200, 0), kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 230);
const COLORREF kWhite = RGB(255, 255, 255);

struct Page {
    // A fixed-size page record, all zero except the fields the constructor writes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(page_layout::fixedSize, 0);
    // Header and side fields get the same colour and picture index, so one Page serves either
    // painter. Picture indices count from 1: index 2 picks the table's second entry, and 0 picks
    // none.
    Page(uint32_t flags, COLORREF colour, int32_t picture) {
        WriteU32(&bytes[page_layout::flags], flags);
        WriteU32(&bytes[page_layout::headerColour], colour);
        WriteU32(&bytes[page_layout::sideColour], colour);
        WriteU32(&bytes[page_layout::headerPicture], static_cast<uint32_t>(picture));
        WriteU32(&bytes[page_layout::sidePicture], static_cast<uint32_t>(picture));
    }
    const uint8_t* Data() const { return bytes.data(); }
};

struct Shades {
    COLORREF shadow, light;
};
// Expected shades for a band colour. kSystemColour maps to the system button shadow and highlight.
// Any other colour maps to itself with each channel halved, plus white. For example, RGB(0x80,
// 0x60, 0x40) gives RGB(0x40, 0x30, 0x20), and RGB(0xFF, 0x01, 0xFF) gives RGB(0x7F, 0x00, 0x7F),
// with odd channels rounded down.
Shades ShadesOf(COLORREF band) {
    if (band == static_cast<COLORREF>(kSystemColour))
        return {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)};
    return {RGB(GetRValue(band) / 2, GetGValue(band) / 2, GetBValue(band) / 2), kWhite};
}

const COLORREF kBandColours[] = {static_cast<COLORREF>(kSystemColour), RGB(0x80, 0x60, 0x40),
                                 RGB(0xFF, 0x01, 0xFF)};

TEST(BandLines, HeaderLineIsAShadowRowAboveALightRowAtTheBottom) {
    for (COLORREF colour : kBandColours) {
        PackageScope package;
        Canvas canvas(120, 50);
        PaintHeaderBand(canvas.Dc(), canvas.Client(), Page(kHeaderEtchedLine, colour, 0).Data());
        Shades s = ShadesOf(colour);
        // On a 50-row band the line takes rows 48 and 49. Changed shows that nothing else is
        // painted, not even the band colour.
        EXPECT_TRUE(canvas.RowIs(48, s.shadow)) << std::hex << colour;
        EXPECT_TRUE(canvas.RowIs(49, s.light)) << std::hex << colour;
        EXPECT_EQ(canvas.Changed(), (Box{0, 48, 120, 50})) << std::hex << colour;
    }
}

TEST(BandLines, SideLineIsAShadowColumnLeftOfALightColumnAtTheRight) {
    for (COLORREF colour : kBandColours) {
        PackageScope package;
        Canvas canvas(60, 90);
        PaintSidePanel(canvas.Dc(), canvas.Client(), Page(kSideEtchedLine, colour, 0).Data());
        Shades s = ShadesOf(colour);
        // On a 60-column panel the line takes columns 58 and 59.
        EXPECT_TRUE(canvas.ColumnIs(58, s.shadow)) << std::hex << colour;
        EXPECT_TRUE(canvas.ColumnIs(59, s.light)) << std::hex << colour;
        EXPECT_EQ(canvas.Changed(), (Box{58, 0, 60, 90})) << std::hex << colour;
    }
}

TEST(BandLines, ButtonBarLineRunsAlongTheTopWhenTheBarFlagAsks) {
    for (COLORREF colour : kBandColours) {
        PackageScope package;
        package.Config(0, 0, 0, kBarEtchedLine, colour);
        Canvas canvas(120, 40);
        PaintButtonBar(canvas.Dc(), canvas.Client());
        Shades s = ShadesOf(colour);
        EXPECT_TRUE(canvas.RowIs(0, s.shadow)) << std::hex << colour;
        EXPECT_TRUE(canvas.RowIs(1, s.light)) << std::hex << colour;
        EXPECT_EQ(canvas.Changed(), (Box{0, 0, 120, 2})) << std::hex << colour;
    }
    PackageScope package;
    package.Config(0, 0, 0, kBarKeepVisualStyles, kRed);
    Canvas canvas(120, 40);
    PaintButtonBar(canvas.Dc(), canvas.Client());
    EXPECT_EQ(canvas.Changed(), (Box{0, 0, 0, 0}));
}

TEST(BandLines, SystemColoursNeverUseTheHalfBrightShade) {
    // With colour -1 a halved colour would be 0x7F7F7F, which no system shade is.
    PackageScope package;
    Canvas canvas(40, 40);
    PaintHeaderBand(canvas.Dc(), canvas.Client(),
                    Page(kHeaderEtchedLine, static_cast<COLORREF>(kSystemColour), 0).Data());
    EXPECT_EQ(canvas.Find(RGB(0x7F, 0x7F, 0x7F)), (Box{0, 0, 0, 0}));
}

TEST(BandDecor, NothingAskedNothingDrawn) {
    // The table holds a picture, but each page asks only for the other band's line and frame, or
    // gives picture index 0. The last call passes no page at all.
    PackageScope package;
    package.PictureTable(picture::PictureTable({picture::SolidDib(5, 5, kGreen)}));
    Canvas canvas(60, 60);
    PaintHeaderBand(canvas.Dc(), canvas.Client(),
                    Page(kSideEtchedLine | kSidePictureFramed, kRed, 0).Data());
    PaintSidePanel(canvas.Dc(), canvas.Client(),
                   Page(kHeaderEtchedLine | kHeaderPictureFramed, kRed, 0).Data());
    PaintHeaderBand(canvas.Dc(), canvas.Client(), nullptr);
    EXPECT_EQ(canvas.Changed(), (Box{0, 0, 0, 0}));
}

// A picture whose top-left pixel is red and whose other pixels are green, so
// that its position and its way up can both be seen.
std::vector<uint8_t> Marked(int32_t w, int32_t h, uint16_t bitCount = 24) {
    picture::DibShape shape;
    shape.width = w;
    shape.height = h;
    shape.bitCount = bitCount;
    // Indexed formats get a 2-entry palette where index 0 is green and index 1 red, so the same
    // mark shows through a colour table as through direct colours.
    bool indexed = bitCount <= 8;
    if (indexed) {
        shape.colourCount = 2;
        shape.palette = {kGreen, kRed};
    }
    return picture::Dib(shape, [indexed](int32_t x, int32_t y) -> uint32_t {
        bool mark = x == 0 && y == 0;
        return indexed ? (mark ? 1 : 0) : (mark ? kRed : kGreen);
    });
}

struct Placement {
    std::string what;
    bool side;
    uint32_t flags;
    int32_t w, h;
    Box picture;  // where its pixels land on a 100 x 40 band, the part outside cut off
};
void PrintTo(const Placement& c, std::ostream* os) { *os << c.what; }

class BandPicture : public ::testing::TestWithParam<Placement> {};

TEST_P(BandPicture, LandsWhereThePageFlagsSay) {
    const Placement& c = GetParam();
    PackageScope package;
    package.PictureTable(picture::PictureTable({{}, picture::SolidDib(c.w, c.h, kGreen)}));
    Canvas canvas(100, 40);
    Page page(c.flags, kBlue, 2);
    if (c.side)
        PaintSidePanel(canvas.Dc(), canvas.Client(), page.Data());
    else
        PaintHeaderBand(canvas.Dc(), canvas.Client(), page.Data());
    // The page colour is blue, but nothing outside the picture changes, so the painters do not
    // fill the band with it.
    EXPECT_EQ(canvas.Find(kGreen), c.picture);
    EXPECT_EQ(canvas.Changed(), c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BandPicture,
    ::testing::Values(
        Placement{"header at the top-left", false, 0, 30, 20, {0, 0, 30, 20}},
        Placement{"header centred down with the same margin at the left",
                  false,
                  kHeaderPictureCentredY,
                  30,
                  20,
                  {10, 10, 40, 30}},
        Placement{"header at the right", false, kHeaderPictureRight, 30, 20, {70, 0, 100, 20}},
        Placement{"header at the right keeping the margin",
                  false,
                  kHeaderPictureCentredY | kHeaderPictureRight,
                  30,
                  20,
                  {60, 10, 90, 30}},
        Placement{"header taller than the band: cut equally, no margin",
                  false,
                  kHeaderPictureCentredY,
                  30,
                  60,
                  {0, 0, 30, 40}},
        Placement{"side at the top-left", true, 0, 30, 20, {0, 0, 30, 20}},
        Placement{"side centred", true, kSidePictureCentred, 30, 20, {35, 10, 65, 30}},
        Placement{"side centred, larger than the panel",
                  true,
                  kSidePictureCentred,
                  120,
                  60,
                  {0, 0, 100, 40}},
        Placement{
            "side larger than the panel, from its top-left", true, 0, 120, 60, {0, 0, 100, 40}}));

TEST(BandPicture, TallHeaderPictureIsCutEquallyAtTopAndBottom) {
    PackageScope package;
    // Rows 0 to 9 red, 10 to 49 green, 50 to 59 blue: a 60-row picture in a
    // 40-row band shows rows 10 to 49, all green.
    picture::DibShape shape;
    shape.width = 8;
    shape.height = 60;
    package.PictureTable(picture::PictureTable({picture::Dib(shape, [](int32_t, int32_t y) {
        return y < 10 ? kRed : y < 50 ? kGreen : kBlue;
    })}));
    Canvas canvas(100, 40);
    PaintHeaderBand(canvas.Dc(), canvas.Client(), Page(kHeaderPictureCentredY, kBlue, 1).Data());
    // Only green shows, over the picture's 8 columns and all 40 band rows, so exactly the middle
    // 40 picture rows were drawn.
    EXPECT_EQ(canvas.Find(kGreen), (Box{0, 0, 8, 40}));
    EXPECT_EQ(canvas.Find(kRed), (Box{0, 0, 0, 0}));
    EXPECT_EQ(canvas.Find(kBlue), (Box{0, 0, 0, 0}));
}

// Each bit depth and both row orders must put the red mark at the picture's top-left on screen.
TEST(BandPicture, EveryPixelFormatIsDrawnTheRightWayUp) {
    struct Format {
        const char* what;
        std::vector<uint8_t> dib;
    } formats[] = {
        {"1 bit", Marked(9, 5, 1)},
        {"4 bits", Marked(9, 5, 4)},
        {"8 bits with a 2-colour table", Marked(9, 5, 8)},
        {"24 bits", Marked(9, 5, 24)},
        {"32 bits", Marked(9, 5, 32)},
        {"top-down rows", Marked(9, -5, 24)},
    };
    for (const Format& f : formats) {
        PackageScope package;
        package.PictureTable(picture::PictureTable({f.dib}));
        Canvas canvas(40, 30);
        PaintSidePanel(canvas.Dc(), canvas.Client(), Page(kSidePictureCentred, kBlue, 1).Data());
        // Centred: (40 - 9) / 2 = 15, (30 - 5) / 2 = 12.
        EXPECT_EQ(canvas.Find(kRed), (Box{15, 12, 16, 13})) << f.what;
        // Changed covers the full 9 x 5 picture, so no pixel outside it is touched in any format.
        EXPECT_EQ(canvas.Changed(), (Box{15, 12, 24, 17})) << f.what;
    }
}

TEST(BandPicture, SunkenFrameLiesInsideThePicture) {
    PackageScope package;
    package.PictureTable(picture::PictureTable({picture::SolidDib(20, 10, kGreen)}));
    const COLORREF colour = RGB(0x80, 0x60, 0x40);
    const Shades s = ShadesOf(colour);
    Canvas canvas(100, 40);
    PaintHeaderBand(canvas.Dc(), canvas.Client(),
                    Page(kHeaderPictureFramed | kHeaderPictureRight, colour, 1).Data());
    // The picture covers (80, 0) to (100, 10).
    EXPECT_EQ(canvas.Changed(), (Box{80, 0, 100, 10}));
    EXPECT_EQ(canvas.Find(s.shadow), (Box{80, 0, 99, 9}));   // top and left, one short
    EXPECT_EQ(canvas.Find(s.light), (Box{80, 0, 100, 10}));  // bottom and right, full
    // The shadow top row stops at 98, and the light right column takes over at 99. Likewise the
    // left column turns light at the bottom row 9.
    EXPECT_EQ(canvas.At(98, 0), s.shadow);
    EXPECT_EQ(canvas.At(99, 0), s.light);
    EXPECT_EQ(canvas.At(80, 8), s.shadow);
    EXPECT_EQ(canvas.At(80, 9), s.light);
    // The frame takes a 1-pixel ring, leaving green only in {81, 1, 99, 9}.
    EXPECT_EQ(canvas.Find(kGreen), (Box{81, 1, 99, 9}));

    // The side panel's frame follows the clipped rectangle of an uncentred picture.
    PackageScope sidePackage;
    sidePackage.PictureTable(picture::PictureTable({picture::SolidDib(150, 10, kGreen)}));
    Canvas side(100, 40);
    // A 150-wide picture is clipped to 100, so the frame's light right column lands at x 99, the
    // panel's last column.
    PaintSidePanel(side.Dc(), side.Client(), Page(kSidePictureFramed, colour, 1).Data());
    EXPECT_EQ(side.At(99, 5), s.light);
    EXPECT_EQ(side.At(98, 0), s.shadow);
}

TEST(BandPicture, NoSoundPictureDrawsNoPictureButTheLine) {
    std::vector<uint8_t> cut = picture::SolidDib(10, 10, kGreen);
    cut.resize(cut.size() - 1);
    // Entry 1 is sound, entry 2 empty and entry 3 one byte short. Index 4 is past the end.
    std::vector<uint8_t> table =
        picture::PictureTable({picture::SolidDib(10, 10, kGreen), {}, cut});
    std::vector<uint8_t> wrongOffset = table;
    // Bytes 4 to 7 of the table are overwritten with 2, which makes picture 1 start inside the
    // table's offsets.
    WriteU32(&wrongOffset[4], 2);  // picture 1 would start inside the offsets
    struct Case {
        const char* what;
        std::vector<uint8_t> table;
        int32_t index;
    } cases[] = {
        {"index 0", table, 0},         {"index past the table", table, 4},
        {"negative index", table, -3}, {"table entry 0", table, 2},
        {"damaged picture", table, 3}, {"offset into the offsets", wrongOffset, 1},
        {"no picture table", {}, 1},
    };
    for (const Case& c : cases) {
        PackageScope package;
        if (!c.table.empty()) package.PictureTable(c.table);
        Canvas canvas(60, 40);
        // Every case must still draw the etched line but skip both the picture and its frame.
        PaintHeaderBand(canvas.Dc(), canvas.Client(),
                        Page(kHeaderEtchedLine | kHeaderPictureFramed, kBlue, c.index).Data());
        // Only the line remains: rows 38 and 39 of the header, columns 58 and 59 of the side
        // panel.
        EXPECT_EQ(canvas.Changed(), (Box{0, 38, 60, 40})) << c.what;
        Canvas side(60, 40);
        PaintSidePanel(side.Dc(), side.Client(),
                       Page(kSideEtchedLine | kSidePictureFramed, kBlue, c.index).Data());
        EXPECT_EQ(side.Changed(), (Box{58, 0, 60, 40})) << c.what;
    }
}

TEST(DibPalette, TakesTheColourTableAndKeepsTheSystemEntries) {
    picture::DibShape shape;
    shape.width = 2;
    shape.height = 2;
    shape.bitCount = 8;
    shape.colourCount = 20;
    for (uint32_t i = 0; i < 20; ++i) shape.palette.push_back(RGB(i, 2 * i, 3 * i + 1));
    // Pixel bytes of 0xEE right after the 20 entries: a palette built from 256
    // entries would pick them up.
    std::vector<uint8_t> dib = picture::Dib(shape, [](int32_t, int32_t) { return 0xEE; });
    PictureView view;
    ASSERT_TRUE(ViewPackedPicture(dib.data(), static_cast<uint32_t>(dib.size()), &view));
    Canvas canvas(4, 4);
    HPALETTE palette =
        CreateDibPalette(canvas.Dc(), reinterpret_cast<const BITMAPINFOHEADER*>(view.header));
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    // The palette always has 256 entries, whatever the picture's colour count.
    ASSERT_EQ(GetPaletteEntries(palette, 0, 256, entries), 256u);
    DeleteObject(palette);
    for (uint32_t i = 0; i < 256; ++i) {
        // Entries 0 to 9 and 246 to 255 carry PC_NOCOLLAPSE, and all others have no flags.
        BYTE flags = (i < 10 || i >= 246) ? PC_NOCOLLAPSE : 0;
        EXPECT_EQ(entries[i].peFlags, flags) << i;
        // Entries 0 to 19 come from the picture's table, and 20 to 255 are black, so no 0xEE pixel
        // byte was read as a colour.
        COLORREF expected = i < 20 ? RGB(i, 2 * i, 3 * i + 1) : RGB(0, 0, 0);
        EXPECT_EQ(RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue), expected) << i;
    }
}

TEST(DibPalette, OnlyEightBitPicturesHaveOne) {
    Canvas canvas(4, 4);
    // 1- and 4-bit pictures with a colour table, and direct-colour pictures, all yield no palette.
    for (uint16_t bits : {1, 4, 24, 32}) {
        std::vector<uint8_t> dib = Marked(3, 3, bits);
        EXPECT_EQ(
            CreateDibPalette(canvas.Dc(), reinterpret_cast<const BITMAPINFOHEADER*>(dib.data())),
            nullptr)
            << bits;
    }
    EXPECT_EQ(CreateDibPalette(canvas.Dc(), nullptr), nullptr);
}

}  // namespace
