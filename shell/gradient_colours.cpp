#include "shell/gradient_colours.h"

const uint8_t kDitherMatrix[kDitherSide * kDitherSide] = {
    0, 3, 1, 4, 2, 5, 3, 6,  //
    7, 4, 6, 3, 5, 2, 4, 1,  //
    2, 5, 3, 6, 4, 7, 5, 0,  //
    1, 6, 0, 5, 7, 4, 6, 3,  //
    4, 7, 5, 0, 6, 1, 7, 2,  //
    3, 0, 2, 7, 1, 6, 0, 5,  //
    6, 1, 7, 2, 0, 3, 1, 4,  //
    5, 2, 4, 1, 3, 0, 2, 7,  //
};

uint32_t GradientRowColour(uint32_t top, uint32_t bottom, int32_t y, int32_t height) {
    // y*y*255 overflows 32 bits from a height of about 2,900 rows on.
    const uint64_t yy = static_cast<uint64_t>(static_cast<int64_t>(y) * y);
    const uint64_t hh = static_cast<uint64_t>(static_cast<int64_t>(height) * height);
    uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c0 = (top >> shift) & 0xFF, c1 = (bottom >> shift) & 0xFF;
        // The step is divided as a distance and then added or taken away:
        // the same truncation toward zero as a signed division, without the
        // signed 64-bit division helper that the 32-bit program would need.
        uint64_t c = c1 >= c0 ? c0 + yy * (c1 - c0) / hh : c0 - yy * (c0 - c1) / hh;
        colour |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    return colour;
}

void DitherSamples(uint32_t top, uint32_t bottom, int32_t bandTop, int32_t height,
                   uint32_t samples[kDitherSamples]) {
    for (uint32_t j = 0; j < kDitherSamples; ++j) {
        int64_t row = bandTop + 8 * static_cast<int64_t>(j);
        if (row > height) row = height;
        samples[j] = GradientRowColour(top, bottom, static_cast<int32_t>(row), height);
    }
}

void FillDitherPixels(const uint32_t samples[kDitherSamples], uint8_t pixels[kDitherPixelBytes]) {
    for (uint32_t n = 0; n < kDitherSide * kDitherSide; ++n) {
        uint32_t colour = samples[kDitherMatrix[n]];
        pixels[3 * n] = static_cast<uint8_t>(colour >> 16);     // blue
        pixels[3 * n + 1] = static_cast<uint8_t>(colour >> 8);  // green
        pixels[3 * n + 2] = static_cast<uint8_t>(colour);       // red
    }
}
