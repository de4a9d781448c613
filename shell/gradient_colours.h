// The colours of the full-screen background's vertical gradient: row colours
// and the 8 x 8 dither pattern that mixes eight of them per band of rows.
// Colours are COLORREF values (0x00BBGGRR).
#pragma once
#include <stdint.h>

// The colour of row y (0 to height) of a gradient from `top` to `bottom`: per
// channel C0 + y*y*(C1 - C0) / (height*height), rounded towards zero, so it
// changes slowly at the top and reaches `bottom` exactly at row `height`.
// `height` must be positive.
uint32_t GradientRowColour(uint32_t top, uint32_t bottom, int32_t y, int32_t height);

enum : uint32_t {
    kDitherSide = 8,
    kDitherSamples = 8,
    kDitherPixelBytes = kDitherSide * kDitherSide * 3,  // 24 bits per pixel, rows need no padding
};

// The sample (0 to 7) shown by each pixel of the pattern, in pixel array order.
extern const uint8_t kDitherMatrix[kDitherSide * kDitherSide];

// The eight samples of the band starting at row `bandTop`: sample j is the
// colour of row min(bandTop + 8j, height).
void DitherSamples(uint32_t top, uint32_t bottom, int32_t bandTop, int32_t height,
                   uint32_t samples[kDitherSamples]);

// The pattern's pixels (blue, green, red per pixel) for those samples.
void FillDitherPixels(const uint32_t samples[kDitherSamples], uint8_t pixels[kDitherPixelBytes]);
