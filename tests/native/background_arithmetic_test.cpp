/*
 * Checks the arithmetic behind the background: the colour of each row of a top-to-bottom gradient,
 * the 8 by 8 dither matrix and the samples and pixel bytes built from it, and the origin and fit
 * chosen for a picture from its flags. Each parameterised suite runs a table of hand-worked cases.
 * Its PrintTo overload names the failing case in gtest's output instead of printing the struct's
 * bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/record_layout.h"
#include "shell/gradient_colours.h"
#include "shell/picture_placement.h"

namespace {

// One gradient case: the top and bottom colours as 0x00BBGGRR values, row y of a gradient `height`
// rows tall, and the colour expected at that row.
struct RowCase {
    uint32_t top, bottom;
    int32_t y, height;
    uint32_t expected;
};
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << std::hex << c.top << " to " << c.bottom << std::dec << ", row " << c.y << " of "
        << c.height;
}

class GradientRow : public ::testing::TestWithParam<RowCase> {};

// The table's values show that each channel is weighted by y * y over height * height and
// truncated towards zero. Row 50 of 100 gives 255 * 2500 / 10000 = 63.75, stored as 0x3F.
TEST_P(GradientRow, Colour) {
    const RowCase& c = GetParam();
    EXPECT_EQ(GradientRowColour(c.top, c.bottom, c.y, c.height), c.expected);
}

// The per-channel case works out as follows: at row 7 of 10 the weight is 0.49. Red falls from 240
// to 16, so 240 - 109.76 gives 131 (0x83). Blue rises from 32 to 224, so 32 + 94.08 gives 126
// (0x7E). Row 2999 of 3000 weighs 8994001 / 9000000, so 255 times that is 254.83, which truncates
// to 0xFE.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradientRow,
    ::testing::Values(
        RowCase{0x000000, 0xFFFFFF, 0, 100, 0x000000},    // the top colour at row 0
        RowCase{0x000000, 0xFFFFFF, 100, 100, 0xFFFFFF},  // the bottom colour exactly at H
        RowCase{0x000000, 0xFFFFFF, 50, 100, 0x3F3F3F},   // 255 * 2500 / 10000 = 63.75
        RowCase{0x000000, 0xFFFFFF, 10, 100, 0x020202},   // slow at the top: 2.55
        RowCase{0x000000, 0xFFFFFF, 90, 100, 0xCECECE},   // quick at the bottom: 206.55
        // Falling channels round towards zero: 255 - 143.44 gives 112, not 111.
        RowCase{0x0000FF, 0x000000, 30, 40, 0x000070},
        RowCase{0x0000C8, 0x000038, 30, 40, 0x000077},  // 200 - 81
        // Each channel on its own: red falls, green stays, blue rises.
        RowCase{0x2050F0, 0xE05010, 7, 10, 0x7E5083},
        // A screen taller than 2,900 rows must not overflow: y*y*255 > 2^31.
        RowCase{0x000000, 0x0000FF, 3000, 3000, 0x0000FF},
        RowCase{0x000000, 0x0000FF, 2999, 3000, 0x0000FE},
        // The unused top byte of a COLORREF plays no part.
        RowCase{0xFF000000, 0x01FFFFFF, 100, 100, 0xFFFFFF}));

// y runs to 37 inclusive, so the row at the full height is checked as well as every row above it.
TEST(GradientRow, EqualColoursGiveOneColourOnEveryRow) {
    for (int32_t y = 0; y <= 37; ++y)
        EXPECT_EQ(GradientRowColour(0x336699, 0x336699, y, 37), 0x336699u);
}

TEST(DitherPattern, EverySampleCoversAnEighthAndShowsOnceInEachColumn) {
    // Each of the eight rows' colours gets the same share of the band, spread
    // over every column.
    unsigned counts[8] = {};
    for (uint32_t column = 0; column < 8; ++column) {
        unsigned seen = 0;
        for (uint32_t row = 0; row < 8; ++row) {
            // The matrix is read row-major as 8 * row + column, and each entry picks one of the
            // eight samples.
            uint8_t sample = kDitherMatrix[8 * row + column];
            ASSERT_LT(sample, 8);
            seen |= 1u << sample;
            ++counts[sample];
        }
        // seen holds one bit per sample index, so 0xFF means all eight turn up in the column; with
        // eight rows, that means each turns up exactly once.
        EXPECT_EQ(seen, 0xFFu) << "column " << column;
    }
    for (unsigned count : counts) EXPECT_EQ(count, 8u);
    // These three entries pin the matrix's layout, which the counting checks above would not tell
    // apart from other arrangements.
    EXPECT_EQ(kDitherMatrix[0], 0);
    EXPECT_EQ(kDitherMatrix[23], 0);
    EXPECT_EQ(kDitherMatrix[63], 7);
}

TEST(DitherPattern, SamplesStepEightRowsAndStopAtTheBottom) {
    uint32_t samples[kDitherSamples];
    // From row 0 of a 64-row gradient, sample j is the colour at row 8j, so the samples cover rows
    // 0, 8 and so on up to 56.
    DitherSamples(0x000000, 0x0000FF, 0, 64, samples);
    for (uint32_t j = 0; j < 8; ++j)
        EXPECT_EQ(samples[j], GradientRowColour(0, 0xFF, 8 * static_cast<int32_t>(j), 64)) << j;
    // The last band of a 20-row gradient: rows 16, 20, 20, ... (clamped to H).
    DitherSamples(0x000000, 0x0000FF, 16, 20, samples);
    EXPECT_EQ(samples[0], GradientRowColour(0, 0xFF, 16, 20));
    for (uint32_t j = 1; j < 8; ++j) EXPECT_EQ(samples[j], 0x0000FFu) << j;
}

TEST(DitherPattern, PixelsAreBlueGreenRedInMatrixOrder) {
    uint32_t samples[kDitherSamples];
    // Multiplying by j + 1 gives each sample its own red, green and blue bytes (3, 2 and 1 times j
    // + 1). A byte taken from the wrong sample or the wrong channel therefore shows as a mismatch.
    for (uint32_t j = 0; j < 8; ++j) samples[j] = 0x010203 * (j + 1);  // 0xBBGGRR
    uint8_t pixels[kDitherPixelBytes];
    FillDitherPixels(samples, pixels);
    // Pixel n fills bytes 3n to 3n + 2 from sample kDitherMatrix[n]: the blue byte first, then
    // green, then red.
    for (uint32_t n = 0; n < 64; ++n) {
        uint32_t s = samples[kDitherMatrix[n]];
        EXPECT_EQ(pixels[3 * n], (s >> 16) & 0xFF) << n;
        EXPECT_EQ(pixels[3 * n + 1], (s >> 8) & 0xFF) << n;
        EXPECT_EQ(pixels[3 * n + 2], s & 0xFF) << n;
    }
}

// One placement case: a label, the alignment flags and the origin expected for a 300 by 200
// picture in an 800 by 601 client.
struct PlaceCase {
    std::string what;
    uint32_t flags;
    int32_t x, y;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlacedPicture : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacedPicture, OriginIn800By601) {
    const PlaceCase& c = GetParam();
    // The outputs start at -99, so a call that leaves one unwritten fails the comparison instead
    // of passing on a leftover value.
    int32_t x = -99, y = -99;
    PlacedPictureOrigin(c.flags, 800, 601, 300, 200, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
}

// Worked from the sizes, centred across is (800 - 300) / 2 = 250 and right is 800 - 300 = 500.
// Bottom is 601 - 200 = 401, and centred down is 401 / 2, which rounds towards zero to 200. When
// an edge flag is set together with its centring flag, the edge wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacedPicture,
    ::testing::Values(
        PlaceCase{"top-left", 0, 0, 0}, PlaceCase{"centred across", kCentrePictureX, 250, 0},
        PlaceCase{"right", kAlignPictureRight, 500, 0},
        PlaceCase{"right wins over centred", kAlignPictureRight | kCentrePictureX, 500, 0},
        PlaceCase{"centred down rounds towards zero", kCentrePictureY, 0, 200},
        PlaceCase{"bottom", kAlignPictureBottom, 0, 401},
        PlaceCase{"bottom wins over centred", kAlignPictureBottom | kCentrePictureY, 0, 401},
        PlaceCase{"centre of the screen", kCentrePictureX | kCentrePictureY, 250, 200},
        PlaceCase{"every alignment flag", 0x3300, 500, 401}));

// A picture larger than the client gets a negative origin: right and bottom give 100 - 301 = -201
// and 100 - 150 = -50. Centring halves these differences with truncation.
TEST(PlacedPicture, LargerThanTheClientGoesNegativeRoundingTowardsZero) {
    int32_t x, y;
    PlacedPictureOrigin(kCentrePictureX | kCentrePictureY, 100, 100, 301, 150, &x, &y);
    EXPECT_EQ(x, -100);  // -201 / 2
    EXPECT_EQ(y, -25);
    PlacedPictureOrigin(kAlignPictureRight | kAlignPictureBottom, 100, 100, 301, 150, &x, &y);
    EXPECT_EQ(x, -201);
    EXPECT_EQ(y, -50);
}

// Tile is chosen over stretch, and stretch over the alignment flags. With neither set, as with the
// gradient and full-screen flags alone, the picture is placed.
TEST(PictureFit, TileWinsOverStretchWhichWinsOverPlacing) {
    EXPECT_EQ(BackgroundPictureFit(kTilePicture | kStretchPicture | kCentrePictureX), kFitTile);
    EXPECT_EQ(BackgroundPictureFit(kStretchPicture | kAlignPictureRight), kFitStretch);
    EXPECT_EQ(BackgroundPictureFit(kAlignPictureRight | kAlignPictureBottom), kFitPlace);
    EXPECT_EQ(BackgroundPictureFit(kGradient | kFullScreen), kFitPlace);
}

}  // namespace
