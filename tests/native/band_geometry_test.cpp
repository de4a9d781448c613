/*
 * Checks the geometry of the picture bands: where the header and side pictures are drawn for given
 * flags and sizes, where the two-pixel lines lie along a band's edge, and how a line or a sunken
 * frame splits into dark and light one-pixel bars. Every rectangle is left, top, right, bottom,
 * with the right and bottom edges exclusive, so a 40 by 30 picture at the origin is {0, 0, 40,
 * 30}. The two placement suites share PlacementCase, and each includes a case showing that the
 * other band's flags change nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/record_layout.h"
#include "wizard/band_geometry.h"

// These sit outside the anonymous namespace, where EXPECT_EQ and gtest's printer find them for
// PixelRect by argument-dependent lookup. Two rectangles are equal only when all four edges match.
bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// One placement case: a label, the flags, the band's client width and height, the picture's width
// w and height h, and the rectangle expected.
struct PlacementCase {
    std::string what;
    uint32_t flags;
    int32_t clientWidth, clientHeight, w, h;
    PixelRect expected;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.what; }

class HeaderPicture : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(HeaderPicture, Placement) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(HeaderPictureRect(c.flags, c.clientWidth, c.clientHeight, c.w, c.h), c.expected);
}

// Short names for the two header flags, used in both tables. The side table passes them to show
// that the side picture ignores them.
const uint32_t kCentred = kHeaderPictureCentredY, kRight = kHeaderPictureRight;

// In a 500 by 60 band with a 40 by 30 picture, centring gives a top margin of (60 - 30) / 2 = 15,
// and the same margin is kept from the left edge or from the right edge (500 - 15 - 40 = 445). A
// taller picture gets a negative top, (60 - 80) / 2 = -10, but no negative side margin, so it sits
// at x 0 or at 500 - 40 = 460. A picture taller by 3 gets -3 / 2 = -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderPicture,
    ::testing::Values(
        PlacementCase{"top-left", 0, 500, 60, 40, 30, {0, 0, 40, 30}},
        PlacementCase{"centred keeps the top margin at the left",
                      kCentred,
                      500,
                      60,
                      40,
                      30,
                      {15, 15, 55, 45}},
        PlacementCase{
            "centred rounds the margin towards zero", kCentred, 500, 61, 40, 30, {15, 15, 55, 45}},
        PlacementCase{"taller than the band: cut equally, no left margin",
                      kCentred,
                      500,
                      60,
                      40,
                      80,
                      {0, -10, 40, 70}},
        PlacementCase{"taller by an odd count rounds towards zero",
                      kCentred,
                      500,
                      60,
                      40,
                      63,
                      {0, -1, 40, 62}},
        PlacementCase{"right edge", kRight, 500, 60, 40, 30, {460, 0, 500, 30}},
        PlacementCase{"right edge keeping the centred margin",
                      kCentred | kRight,
                      500,
                      60,
                      40,
                      30,
                      {445, 15, 485, 45}},
        PlacementCase{"right edge, taller than the band",
                      kCentred | kRight,
                      500,
                      60,
                      40,
                      80,
                      {460, -10, 500, 70}},
        PlacementCase{
            "wider than the band, at the right", kRight, 30, 60, 40, 30, {-10, 0, 30, 30}},
        PlacementCase{"side flags are not header flags",
                      kSidePictureCentred | kSideEtchedLine | kSidePictureFramed,
                      500,
                      60,
                      40,
                      30,
                      {0, 0, 40, 30}}));

class SidePicture : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(SidePicture, Placement) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(SidePictureRect(c.flags, c.clientWidth, c.clientHeight, c.w, c.h), c.expected);
}

// The side panel is 160 by 300. Without centring, the picture is cut to the panel, so 200 by 400
// becomes 160 by 300. Centring keeps the full size and can go negative: (160 - 200) / 2 = -20 and
// (300 - 400) / 2 = -50. Odd leftovers truncate, so 61 / 2 = 30 and 101 / 2 = 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidePicture,
    ::testing::Values(
        PlacementCase{"top-left", 0, 160, 300, 100, 200, {0, 0, 100, 200}},
        PlacementCase{"clipped to the panel", 0, 160, 300, 200, 400, {0, 0, 160, 300}},
        PlacementCase{"clipped in one direction", 0, 160, 300, 200, 100, {0, 0, 160, 100}},
        PlacementCase{"centred", kSidePictureCentred, 160, 300, 100, 200, {30, 50, 130, 250}},
        PlacementCase{"centred with the unclipped size",
                      kSidePictureCentred,
                      160,
                      300,
                      200,
                      400,
                      {-20, -50, 180, 350}},
        PlacementCase{"centred rounds towards zero",
                      kSidePictureCentred,
                      161,
                      301,
                      100,
                      200,
                      {30, 50, 130, 250}},
        PlacementCase{"header flags are not side flags",
                      kCentred | kRight,
                      160,
                      300,
                      100,
                      200,
                      {0, 0, 100, 200}}));

// For a 497 by 58 client, the header's line is its bottom two rows, the side band's line is its
// rightmost two columns, and the bar's line is its top two rows. Each line runs the whole length
// of that edge.
TEST(BandLines, LieAlongTheEdgeNextToThePage) {
    const PixelRect client = {0, 0, 497, 58};
    EXPECT_EQ(HeaderLineRect(client), (PixelRect{0, 56, 497, 58}));
    EXPECT_EQ(SideLineRect(client), (PixelRect{495, 0, 497, 58}));
    EXPECT_EQ(BarLineRect(client), (PixelRect{0, 0, 497, 2}));
}

// The width is tested first. A rectangle exactly two pixels wide becomes a dark left column and a
// light right column, even when it is also two rows high. Otherwise it becomes a dark top row and
// a light bottom row.
TEST(BandLines, TwoPixelsWideIsAColumnPairOtherwiseARowPair) {
    PixelRect dark, light;
    EtchedLineBars({495, 0, 497, 58}, &dark, &light);
    EXPECT_EQ(dark, (PixelRect{495, 0, 496, 58}));
    EXPECT_EQ(light, (PixelRect{496, 0, 497, 58}));

    EtchedLineBars({0, 56, 497, 58}, &dark, &light);
    EXPECT_EQ(dark, (PixelRect{0, 56, 497, 57}));
    EXPECT_EQ(light, (PixelRect{0, 57, 497, 58}));

    // A band two pixels wide: its horizontal line is two columns as well.
    EtchedLineBars({0, 56, 2, 58}, &dark, &light);
    EXPECT_EQ(dark, (PixelRect{0, 56, 1, 58}));
    EXPECT_EQ(light, (PixelRect{1, 56, 2, 58}));
}

// In a 40 by 60 frame, the light bars take the whole bottom and right edges, corners included. The
// dark top and left bars end one pixel short, so they do not cover the light bottom-left and
// top-right corners.
TEST(SunkenFrame, DarkTopAndLeftStopShortOfTheLightCorners) {
    PixelRect dark[2], light[2];
    SunkenFrameBars({10, 20, 50, 80}, dark, light);
    EXPECT_EQ(dark[0], (PixelRect{10, 20, 49, 21}));   // top, W - 1 long
    EXPECT_EQ(dark[1], (PixelRect{10, 20, 11, 79}));   // left, H - 1 long
    EXPECT_EQ(light[0], (PixelRect{10, 79, 50, 80}));  // bottom, W long
    EXPECT_EQ(light[1], (PixelRect{49, 20, 50, 80}));  // right, H long
}

}  // namespace
