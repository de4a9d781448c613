/*
 * Draws the default side panel picture pixel by pixel. Each row's base colour is blended from a
 * top colour to a bottom colour, and each pixel is then lightened toward white by the summed glow
 * of a fixed set of rings. Ring centres, radii and band widths are all scaled by the picture's
 * width, so the pattern keeps its proportions whatever the height.
 */
#include "tools/pack/side_art.h"

#include <algorithm>
#include <cmath>

namespace kpack {

namespace {

struct Ring {
    double x, y, radius, width, strength;  // positions and sizes relative to the width
};

// Placed for a tall panel: rings that cross the edges give it depth without
// drawing the eye away from the page.
const Ring kRings[] = {
    {0.95, 0.22, 0.70, 0.10, 0.10},
    {0.10, 0.62, 0.55, 0.05, 0.08},
    {0.75, 1.20, 0.95, 0.16, 0.07},
    {0.30, 0.05, 0.30, 0.03, 0.06},
};

}  // namespace

Picture DefaultSidePicture(int32_t width, int32_t height) {
    Picture p;
    // Sizes below 1 become 1, so the buffer is never empty and both loops run at least once.
    p.width = std::max(width, 1);
    p.height = std::max(height, 1);
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    const double top[3] = {0x10, 0x2C, 0x5C}, bottom[3] = {0x2F, 0x74, 0xC0};
    for (int32_t y = 0; y < p.height; ++y) {
        // t runs from 0 at the top row to 1 at the bottom row; a one-row picture uses 0 so nothing
        // is divided by zero.
        const double t = p.height > 1 ? static_cast<double>(y) / (p.height - 1) : 0;
        for (int32_t x = 0; x < p.width; ++x) {
            double light = 0;
            for (const Ring& r : kRings) {
                const double dx = x - r.x * p.width, dy = y - r.y * p.width;
                // d is how far the pixel lies from the ring's circle. Inside a band of half-width
                // edge, the glow falls off with the square of that distance: at d = edge / 2 it
                // adds strength × 0.25.
                const double d = std::fabs(std::sqrt(dx * dx + dy * dy) - r.radius * p.width);
                const double edge = r.width * p.width;
                if (d < edge) light += r.strength * (1 - d / edge) * (1 - d / edge);
            }
            // Capping the sum keeps overlapping rings from pushing any pixel more than halfway to
            // white.
            light = std::min(light, 0.5);
            uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const double base = top[c] + (bottom[c] - top[c]) * t;
                // The pixel moves toward 255 by the light fraction: a base of 100 with light 0.5
                // gives 100 + 155 × 0.5 = 177.5, which rounds to 178.
                px[c] = static_cast<uint8_t>(std::lround(base + (255 - base) * light));
            }
        }
    }
    return p;
}

}  // namespace kpack
