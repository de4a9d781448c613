// Sizes laid out at one DPI shown at another: the wizard's rectangles and its
// font height (negative in a LOGFONT) must grow alike, and a layout shown at
// its own DPI must come out unchanged to the pixel.
#include <gtest/gtest.h>

#include "base/pixel_scale.h"

namespace {

TEST(PixelScale, RoundsToTheNearestPixelAndKeepsTheSign) {
    const struct {
        const char* what;
        int32_t value, to, from, expected;
    } cases[] = {
        {"the default window width at 150 %", 500, 144, 96, 750},
        {"the default window width at 200 %", 500, 192, 96, 1000},
        {"the 8-point font's pixel height at 150 %", -11, 144, 96, -17},
        {"a half rounds away from zero", 1, 144, 96, 2},
        {"a negative half as well", -1, 144, 96, -2},
        {"a 120-DPI layout at 144 DPI", 625, 144, 120, 750},
        {"its own DPI changes nothing", 357, 96, 96, 357},
        {"no DPI to scale from changes nothing", 357, 144, 0, 357},
        {"nor does none to scale to", 357, 0, 96, 357},
        {"the most negative height keeps its sign", -2147483647, 96, 192, -1073741824},
        {"zero stays zero (no header band)", 0, 192, 96, 0},
        {"a picture at the largest side there is", 16384, 192, 96, 32768},
    };
    for (const auto& c : cases) EXPECT_EQ(ScalePixels(c.value, c.to, c.from), c.expected) << c.what;
}

}  // namespace
