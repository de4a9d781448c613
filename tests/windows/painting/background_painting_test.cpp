// The full-screen background: solid colour and gradient by both methods, the
// picture tiled, stretched and placed, the title with its shadow, and the whole
// of PaintBackground answering a real window's WM_PAINT.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "package/record_layout.h"
#include "package/title_style.h"
#include "shell/background_fill.h"
#include "shell/background_painter.h"
#include "shell/gradient_colours.h"
#include "tests/support/picture_bytes.h"
#include "tests/windows/painting/canvas.h"

using namespace painting;

namespace {

const COLORREF kTop = RGB(0x10, 0x80, 0xF0), kBottom = RGB(0xE0, 0x20, 0x30);
const COLORREF kGreen = RGB(0, 200, 0), kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 230);

COLORREF RowColour(int y, int height) { return GradientRowColour(kTop, kBottom, y, height); }

// FillBackground is given the whole canvas as client but only {5, 6, 30, 20} to update. The green
// box and the changed box must match, so the solid colour lands only inside that rectangle and
// nothing else is touched.
TEST(SolidBackground, FillsOnlyTheUpdateRectangle) {
    PackageScope package;
    package.Config(kFullScreen, kGreen, kRed);
    Canvas canvas(50, 40);
    FillBackground(canvas.Dc(), g_package.config, canvas.Client(), RECT{5, 6, 30, 20});
    EXPECT_EQ(canvas.Find(kGreen), (Box{5, 6, 30, 20}));
    EXPECT_EQ(canvas.Changed(), (Box{5, 6, 30, 20}));
}

TEST(GradientRows, EachRowHasItsColourAndTheRowBelowTheClientTheBottomColour) {
    // The update rectangle's bottom row is painted too: on a canvas one row taller
    // than the client it shows the bottom colour exactly.
    Canvas canvas(30, 41);
    const RECT client = {0, 0, 30, 40};
    FillGradientRows(canvas.Dc(), kTop, kBottom, client, client);
    // Rows 0 to 40 inclusive are checked, 41 in all, each against the colour for a 40-row client.
    // Row 40 lies below the client yet still gets a colour from the formula.
    for (int y = 0; y <= 40; ++y) EXPECT_TRUE(canvas.RowIs(y, RowColour(y, 40))) << "row " << y;
    // RowColour(0, 40) and RowColour(40, 40) are the two ends of the gradient, so the first and
    // extra rows must show the given colours unblended.
    EXPECT_EQ(canvas.At(0, 0), kTop);
    EXPECT_EQ(canvas.At(0, 40), kBottom);
}

TEST(GradientRows, PaintOnlyTheUpdateRectangleWithTheClientsColours) {
    Canvas canvas(30, 40);
    // The update rectangle {10, 20, 25, 29} is painted through its bottom row 29, which gives a
    // changed box ending at 30. Horizontally the box stops at 25, so the right edge is not
    // painted.
    FillGradientRows(canvas.Dc(), kTop, kBottom, canvas.Client(), RECT{10, 20, 25, 29});
    EXPECT_EQ(canvas.Changed(), (Box{10, 20, 25, 30}));
    // The colours follow the client's 40 rows, not the 10 rows of the update rectangle. Row 20
    // therefore shows RowColour(20, 40), roughly halfway between the two ends.
    for (int y = 20; y <= 29; ++y) EXPECT_EQ(canvas.At(12, y), RowColour(y, 40)) << y;
}

TEST(GradientDithered, EveryPixelShowsItsSampleThroughTheMatrix) {
    const int height = 20;
    Canvas canvas(16, height);
    ASSERT_TRUE(FillGradientDithered(canvas.Dc(), kTop, kBottom, canvas.Client()));
    // The dithered fill works in bands of 8 rows, and each band gets its own samples from
    // DitherSamples. With a height of 20 the bands start at 0, 8 and 16, and the last has only 4
    // rows, which the inner loop's band + r < height test stops at.
    for (int band = 0; band < height; band += 8) {
        uint32_t samples[kDitherSamples];
        DitherSamples(kTop, kBottom, band, height, samples);
        for (int r = 0; r < 8 && band + r < height; ++r)
            for (int x = 0; x < 16; ++x) {
                // The pattern's rows are stored bottom-up: its first row shows last.
                uint32_t n = (7 - r) * 8 + x % 8;
                // x % 8 repeats the 8 x 8 pattern across the 16 columns. For row 0, column 9: n =
                // (7 - 0) * 8 + 1 = 57.
                ASSERT_EQ(canvas.At(x, band + r), samples[kDitherMatrix[n]])
                    << "x " << x << ", row " << band + r;
            }
    }
}

TEST(Gradient, EqualColoursAreUniformByEitherMethod) {
    const COLORREF colour = RGB(0x33, 0x66, 0x99);
    // A height of 37 is not a multiple of 8, so the dithered canvas also ends in a short band.
    Canvas rows(24, 37), dithered(24, 37);
    FillGradientRows(rows.Dc(), colour, colour, rows.Client(), rows.Client());
    ASSERT_TRUE(FillGradientDithered(dithered.Dc(), colour, colour, dithered.Client()));
    // Changed(colour) is empty only when every pixel equals the colour. Neither method may let the
    // blend or the dither matrix produce a stray shade.
    EXPECT_EQ(rows.Changed(colour), (Box{0, 0, 0, 0}));
    EXPECT_EQ(dithered.Changed(colour), (Box{0, 0, 0, 0}));
}

TEST(Gradient, ZeroHeightPaintsNothing) {
    PackageScope package;
    package.Config(kFullScreen | kGradient, kTop, kBottom);
    Canvas canvas(20, 10);
    const RECT flat = {0, 0, 20, 0};
    // A client with top equal to bottom must paint nothing through each of the three routes. The
    // dithered one still reports success.
    FillBackground(canvas.Dc(), g_package.config, flat, flat);
    FillGradientRows(canvas.Dc(), kTop, kBottom, flat, flat);
    EXPECT_TRUE(FillGradientDithered(canvas.Dc(), kTop, kBottom, flat));
    EXPECT_EQ(canvas.Changed(), (Box{0, 0, 0, 0}));
}

TEST(Gradient, DeepDisplaysDitherExceptOnNt4) {
    // The test display has more than 8 bits per pixel. Dithered, the top row
    // mixes several samples; by rows it is one colour.
    PackageScope package;
    package.Config(kFullScreen | kGradient, kTop, kBottom);
    // isNt4 is global run state, so it is saved here and put back after the loop for the tests
    // that follow.
    const bool savedNt4 = g_runState.isNt4;
    for (bool nt4 : {false, true}) {
        g_runState.isNt4 = nt4;
        Canvas canvas(16, 64);
        FillBackground(canvas.Dc(), g_package.config, canvas.Client(), canvas.Client());
        // On NT 4 the gradient is drawn by rows, and row 0 is exactly kTop (RowColour(0, h) is the
        // top colour). Otherwise row 0 holds several dither samples, so RowIs must be false.
        EXPECT_EQ(canvas.RowIs(0, kTop), nt4) << "NT 4: " << nt4;
        uint32_t samples[kDitherSamples];
        DitherSamples(kTop, kBottom, 0, 64, samples);
        // Pixel (1, 0) is row 0 of the first band, column 1. The pattern index is (7 - 0) * 8 + 1
        // = 57, as in the dithered test above.
        if (!nt4) { EXPECT_EQ(canvas.At(1, 0), samples[kDitherMatrix[57]]); }
    }
    g_runState.isNt4 = savedNt4;
}

// A 3 x 2 picture with a different colour in each pixel.
const COLORREF kTileColours[2][3] = {{kRed, kGreen, kBlue},
                                     {RGB(1, 2, 3), RGB(200, 200, 0), RGB(0, 90, 90)}};
std::vector<uint8_t> TilePicture() {
    picture::DibShape shape;
    shape.width = 3;
    shape.height = 2;
    // kTileColours is indexed [y][x], and the canvas checks below expect picture row 0 to appear
    // at the canvas top.
    return picture::Dib(shape, [](int32_t x, int32_t y) { return kTileColours[y][x]; });
}

PictureView ViewOf(const std::vector<uint8_t>& dib) {
    PictureView view = {};
    // A picture that fails to parse records a test failure but still returns the zeroed view, so
    // the calling test goes on to its own checks.
    EXPECT_TRUE(ViewPackedPicture(dib.data(), static_cast<uint32_t>(dib.size()), &view));
    return view;
}

TEST(BackgroundPicture, TilesFromTheTopLeftCornerAndWinsOverStretching) {
    std::vector<uint8_t> dib = TilePicture();
    // Plain tiling and tiling with stretch and right alignment must give the same result. Tiling
    // ignores the other two flags.
    for (uint32_t flags : {static_cast<uint32_t>(kTilePicture),
                           kTilePicture | kStretchPicture | kAlignPictureRight}) {
        Canvas canvas(10, 5);
        // Tiles start at (0, 0) and repeat every 3 columns and 2 rows. For example, (4, 3) shows
        // kTileColours[1][1], RGB(200, 200, 0).
        DrawBackgroundPicture(canvas.Dc(), ViewOf(dib), canvas.Client(), flags);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(canvas.At(x, y), kTileColours[y % 2][x % 3])
                    << "flags " << flags << " at " << x << ", " << y;
    }
}

TEST(BackgroundPicture, StretchesOverTheClientAndWinsOverPlacing) {
    picture::DibShape shape;
    // Halftone scaling blends neighbouring pixels: each half holds four alike.
    shape.width = 8;
    shape.height = 2;
    std::vector<uint8_t> dib =
        picture::Dib(shape, [](int32_t x, int32_t) { return x < 4 ? kRed : kBlue; });
    // Stretching 8 x 2 to 40 x 20 makes each source column 5 pixels wide. Columns 2 and 37 lie
    // well inside the red and blue halves, away from the blended middle.
    Canvas canvas(40, 20);
    // A mode and a brush origin unlike the ones the scaling uses are set first, so that putting
    // them back can be seen afterwards.
    SetStretchBltMode(canvas.Dc(), COLORONCOLOR);
    SetBrushOrgEx(canvas.Dc(), 3, 3, nullptr);
    DrawBackgroundPicture(canvas.Dc(), ViewOf(dib), canvas.Client(),
                          kStretchPicture | kAlignPictureRight | kAlignPictureBottom);
    for (int y : {0, 10, 19}) {
        EXPECT_EQ(canvas.At(2, y), kRed) << y;
        EXPECT_EQ(canvas.At(37, y), kBlue) << y;
    }
    // No blank pixel is left: the stretched picture fills the whole 40 x 20 client, which also
    // shows that right and bottom alignment had no effect.
    EXPECT_EQ(canvas.Find(kBlank), (Box{0, 0, 0, 0}));
    // Scaled: halftone for the drawing, the mode and the brush origin (which
    // halftone moves to the corner) put back.
    EXPECT_EQ(GetStretchBltMode(canvas.Dc()), COLORONCOLOR);
    POINT origin;
    GetBrushOrgEx(canvas.Dc(), &origin);
    EXPECT_EQ(origin.x, 3);
    EXPECT_EQ(origin.y, 3);
}

TEST(BackgroundPicture, StretchedToItsOwnSizeLeavesTheDeviceContextAlone) {
    std::vector<uint8_t> dib = TilePicture();
    // A 3 x 2 canvas for a 3 x 2 picture means no scaling takes place. The brush origin (3, 3) set
    // here must survive unchanged.
    Canvas canvas(3, 2);
    SetBrushOrgEx(canvas.Dc(), 3, 3, nullptr);
    DrawBackgroundPicture(canvas.Dc(), ViewOf(dib), canvas.Client(), kStretchPicture);
    EXPECT_EQ(canvas.At(0, 0), kRed);
    // Bottom-right pixel (2, 1) is kTileColours[1][2], so the picture is copied one to one and the
    // right way up.
    EXPECT_EQ(canvas.At(2, 1), RGB(0, 90, 90));
    POINT origin;
    GetBrushOrgEx(canvas.Dc(), &origin);
    EXPECT_EQ(origin.x, 3);
    EXPECT_EQ(origin.y, 3);
}

struct PlaceCase {
    std::string what;
    uint32_t flags;
    Box picture;  // a 20 x 10 picture on a 101 x 51 client
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.what; }

class PlacedBackground : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlacedBackground, LandsWhereTheFlagsSay) {
    const PlaceCase& c = GetParam();
    std::vector<uint8_t> dib = picture::SolidDib(20, 10, kGreen);
    Canvas canvas(101, 51);
    DrawBackgroundPicture(canvas.Dc(), ViewOf(dib), canvas.Client(), c.flags);
    // Changed and Find giving the same box means only the green picture was drawn and the rest of
    // the client was left untouched.
    EXPECT_EQ(canvas.Changed(), c.picture);
    EXPECT_EQ(canvas.Find(kGreen), c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PlacedBackground,
    ::testing::Values(
        PlaceCase{"top-left", 0, {0, 0, 20, 10}},
        PlaceCase{"centred across", kCentrePictureX, {40, 0, 60, 10}},
        PlaceCase{"right", kAlignPictureRight, {81, 0, 101, 10}},
        PlaceCase{"right over centred", kAlignPictureRight | kCentrePictureX, {81, 0, 101, 10}},
        PlaceCase{"centred down", kCentrePictureY, {0, 20, 20, 30}},
        PlaceCase{"bottom", kAlignPictureBottom, {0, 41, 20, 51}},
        PlaceCase{"bottom over centred", kAlignPictureBottom | kCentrePictureY, {0, 41, 20, 51}},
        PlaceCase{"centre", kCentrePictureX | kCentrePictureY, {40, 20, 60, 30}}));

// A title style record: shadow and text colours, alignment, a font drawn
// without smoothing so that every text pixel has one of the two colours.
std::vector<uint8_t> TitleStyle(uint32_t alignment, COLORREF shadow, COLORREF text) {
    // The record starts all zero, so any field not written here is 0.
    std::vector<uint8_t> style(title_style_layout::size, 0);
    WriteU32(&style[title_style_layout::shadowColour], shadow);
    WriteU32(&style[title_style_layout::textColour], text);
    WriteU32(&style[title_style_layout::alignment], alignment);
    LOGFONTA font = {};
    // A negative LOGFONT height asks for a character height of 28 units, not a cell height.
    font.lfHeight = -28;
    font.lfWeight = FW_BOLD;
    font.lfQuality = NONANTIALIASED_QUALITY;
    strcpy(font.lfFaceName, "Tahoma");
    // The font field holds a whole LOGFONTA, copied in byte for byte.
    memcpy(&style[title_style_layout::font], &font, sizeof font);
    return style;
}

// Smallest box that covers both boxes. Here it measures how far the shadow reaches past the text.
Box Union(const Box& a, const Box& b) {
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

TEST(BackgroundTitle, ShadowLiesFourPixelsRightAndBelowWhenLeftAligned) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // The canvas is as wide as the screen, since where the right-aligned title lands is checked
    // against the screen width.
    Canvas canvas(screenWidth, 80);
    DrawBackgroundTitle(canvas.Dc(), "Kestrel Title", TitleStyle(0, kBlue, kRed).data());
    const Box text = canvas.Find(kRed), shadow = canvas.Find(kBlue);
    ASSERT_GT(text.right, 0);
    ASSERT_GT(shadow.right, 0);
    // The shadow is the text moved by (4, 4): the two together reach 4 pixels
    // further right and down than the text alone.
    EXPECT_EQ(Union(text, shadow), (Box{text.left, text.top, text.right + 4, text.bottom + 4}));
    // Left-aligned text starts between 10 and 19 pixels from the left edge.
    EXPECT_GE(text.left, 10);
    EXPECT_LT(text.left, 20);
    // The changed area is exactly the text and shadow together, so nothing but those two colours
    // was drawn.
    EXPECT_EQ(canvas.Changed(), Union(text, shadow));  // nothing but the two colours
}

TEST(BackgroundTitle, ShadowLiesFourPixelsBelowOnlyWhenRightAligned) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    Canvas canvas(screenWidth, 80);
    // Alignment value 7 gives the right-aligned placement checked below.
    DrawBackgroundTitle(canvas.Dc(), "Kestrel Title", TitleStyle(7, kBlue, kRed).data());
    const Box text = canvas.Find(kRed), shadow = canvas.Find(kBlue);
    ASSERT_GT(text.right, 0);
    ASSERT_GT(shadow.right, 0);
    // The union keeps the text's right edge but reaches 4 rows lower. Right-aligned, the shadow
    // moves only down, not across.
    EXPECT_EQ(Union(text, shadow), (Box{text.left, text.top, text.right, text.bottom + 4}));
    // The right edge of the text lies between 14 and 23 pixels short of the screen's right edge.
    EXPECT_LE(text.right, screenWidth - 14);
    EXPECT_GT(text.right, screenWidth - 24);
}

TEST(BackgroundTitle, NothingWithoutTextOrStyle) {
    std::vector<uint8_t> style = TitleStyle(0, kBlue, kRed);
    Canvas canvas(200, 60);
    // Null text, empty text and a null style each draw nothing, and none of them fails.
    DrawBackgroundTitle(canvas.Dc(), nullptr, style.data());
    DrawBackgroundTitle(canvas.Dc(), "", style.data());
    DrawBackgroundTitle(canvas.Dc(), "Title", nullptr);
    EXPECT_EQ(canvas.Changed(), (Box{0, 0, 0, 0}));
}

TEST(BackgroundTitle, FaceNameWithoutEndStillDrawsTheTitle) {
    std::vector<uint8_t> style = TitleStyle(0, kBlue, kRed);
    // Offset 28 in LOGFONTA is lfFaceName, after five LONGs and eight BYTEs. Filling all 32 of its
    // bytes leaves the name with no terminator.
    memset(&style[title_style_layout::font + 28], 'A', 32);  // the whole face name, no NUL
    Canvas canvas(300, 80);
    DrawBackgroundTitle(canvas.Dc(), "Title", style.data());
    EXPECT_GT(canvas.Find(kRed).right, 0);
}

// A window whose WM_PAINT is the main window's background painter.
LRESULT CALLBACK PaintingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PaintBackground(window);
        return 0;
    }
    // Every other message gets default handling, so the window is created, erased and destroyed
    // normally.
    return DefWindowProcA(window, message, wParam, lParam);
}

// Shows a window of the canvas's size at the screen's corner, lets it paint,
// and copies what it shows into the canvas.
void PaintWindowInto(Canvas& canvas) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PaintingWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KestrelPaintingTest";
    RegisterClassA(&wc);  // fails harmlessly when the class is already there
    // A topmost popup at the screen's corner keeps other windows from covering it, so the pixels
    // copied back are the ones it painted.
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                        canvas.Width(), canvas.Height(), nullptr, nullptr, wc.hInstance, nullptr);
    // ASSERT_NE in a void function returns from here, leaving the canvas unpainted so the caller's
    // checks fail.
    ASSERT_NE(window, nullptr);
    // UpdateWindow sends WM_PAINT straight to the window procedure, so the background is painted
    // before the copy below.
    UpdateWindow(window);
    HDC dc = GetDC(window);
    // The window's device context shows what was painted on screen; its client area has the
    // canvas's size.
    BitBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    // The window is destroyed each time, so the next call can create a fresh one of the same
    // class.
    DestroyWindow(window);
}

TEST(PaintBackground, PaintsColourPictureAndTitleIntoTheWindow) {
    PackageScope package;
    package.Config(kFullScreen | kAlignPictureRight | kAlignPictureBottom, kGreen, kRed);
    package.BackgroundPicture(picture::BitmapFile(picture::SolidDib(12, 8, kBlue)));
    std::vector<uint8_t> style = TitleStyle(0, RGB(1, 1, 1), kRed);
    // The title is static so the view stored in the global package stays valid while the window
    // paints. sizeof includes the terminating NUL, making the view 2 bytes long.
    static char title[] = "T";
    g_package.titleText = {reinterpret_cast<uint8_t*>(title), sizeof title};
    // The title views are set on g_package directly; PackageScope still puts them back when the
    // test ends.
    g_package.titleStyle = {style.data(), static_cast<uint32_t>(style.size())};

    Canvas canvas(80, 60);
    PaintWindowInto(canvas);

    // 12 x 8 aligned right and bottom on 80 x 60: left = 80 - 12 = 68, top = 60 - 8 = 52.
    EXPECT_EQ(canvas.Find(kBlue), (Box{68, 52, 80, 60}));  // placed at the bottom right
    EXPECT_EQ(canvas.At(40, 40), kGreen);                  // the solid colour around it
    // A shadow colour of RGB(1, 1, 1) keeps the shadow apart from both the red text and the green
    // background.
    Box text = canvas.Find(kRed);                          // the title near (10, 10)
    EXPECT_GE(text.left, 10);
    EXPECT_GE(text.top, 10);
    EXPECT_LT(text.left, 30);
}

TEST(PaintBackground, DamagedOrShortItemsAreLeftOut) {
    PackageScope package;
    package.Config(kFullScreen, kGreen, kRed);
    std::vector<uint8_t> file = picture::BitmapFile(picture::SolidDib(12, 8, kBlue));
    // The picture file is one byte short and the style view below is one byte shorter than a title
    // style record. Each must be skipped rather than partly drawn.
    file.resize(file.size() - 1);
    package.BackgroundPicture(file);
    std::vector<uint8_t> style = TitleStyle(0, kBlue, kRed);
    static char title[] = "Title";
    g_package.titleText = {reinterpret_cast<uint8_t*>(title), sizeof title};
    g_package.titleStyle = {style.data(), title_style_layout::size - 1};

    Canvas canvas(80, 60);
    PaintWindowInto(canvas);

    // An empty Changed(kGreen) means every pixel is green: the solid colour was painted, and
    // neither the picture nor the title was.
    EXPECT_EQ(canvas.Changed(kGreen), (Box{0, 0, 0, 0}));
}

}  // namespace
