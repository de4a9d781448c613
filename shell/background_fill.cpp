/*
 * Paints the full-screen background: a solid colour, or a vertical gradient. The gradient is drawn
 * either as a dithered pattern brush, one band of kDitherSide rows at a time, or as solid one-row
 * fills. FillBackground takes the dithered path when DitherGradient allows it and falls back to
 * rows when that path fails. OwnedBrush and LockedPattern release their brush and global block on
 * every return path.
 */
#include "shell/background_fill.h"

#include <string.h>

#include "base/run_state.h"
#include "shell/gradient_colours.h"
#include "wizard/band_painting.h"

namespace {

// The pattern needs a display deeper than 8 bits; NT 4 is kept on plain rows.
bool DitherGradient(HDC dc) { return DisplayBitsPerPixel(dc) > 8 && !g_runState.isNt4; }

// An owned GDI object, deleted when it goes out of scope.
struct OwnedBrush {
    HBRUSH brush;
    ~OwnedBrush() {
        if (brush) DeleteObject(brush);
    }
};

// The pattern's memory: a movable global block, locked while it is filled.
struct LockedPattern {
    // The block is unlocked before it is freed. `bytes` stays null when the lock fails, so only
    // the free runs.
    HGLOBAL block;
    uint8_t* bytes;
    ~LockedPattern() {
        if (bytes) GlobalUnlock(block);
        if (block) GlobalFree(block);
    }
};

}  // namespace

bool FillGradientDithered(HDC dc, COLORREF top, COLORREF bottom, const RECT& client) {
    const int32_t height = client.bottom - client.top;
    // The block is a BITMAPINFOHEADER directly followed by the pixels: the packed DIB form that
    // CreateDIBPatternBrushPt takes.
    LockedPattern pattern = {
        GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + kDitherPixelBytes), nullptr};
    if (!pattern.block) return false;
    pattern.bytes = static_cast<uint8_t*>(GlobalLock(pattern.block));
    if (!pattern.bytes) return false;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = kDitherSide;
    header.biHeight = kDitherSide;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = kDitherPixelBytes;
    memcpy(pattern.bytes, &header, sizeof header);
    // Each band gets fresh samples and a new brush. The last band may reach past the client's
    // bottom: with a height of 20 and kDitherSide 8, bands start at 0, 8 and 16, and the last one
    // ends at 24.
    for (int32_t band = 0; band < height; band += kDitherSide) {
        uint32_t samples[kDitherSamples];
        DitherSamples(top, bottom, band, height, samples);
        FillDitherPixels(samples, pattern.bytes + sizeof header);
        OwnedBrush brush = {CreateDIBPatternBrushPt(pattern.bytes, DIB_RGB_COLORS)};
        // Bands painted so far stay. False makes FillBackground paint the update area again with
        // rows.
        if (!brush.brush) return false;
        RECT rows = {client.left, client.top + band, client.right,
                     client.top + band + static_cast<int32_t>(kDitherSide)};
        FillRect(dc, &rows, brush.brush);
    }
    return true;
}

void FillGradientRows(HDC dc, COLORREF top, COLORREF bottom, const RECT& client,
                      const RECT& update) {
    const int32_t height = client.bottom - client.top;
    if (height <= 0) return;
    OwnedBrush brush = {nullptr};
    COLORREF current = 0;
    for (int32_t y = update.top; y <= update.bottom; ++y) {
        int32_t at = y - client.top;
        // Rows outside the client area take its nearest edge's colour. `update.bottom` is
        // included, so `at` can equal `height`.
        at = at < 0 ? 0 : at > height ? height : at;
        COLORREF colour = GradientRowColour(top, bottom, at, height);
        // A brush is made only when the colour changes, so neighbouring rows of one colour share
        // it.
        if (!brush.brush || colour != current) {
            HBRUSH next = CreateSolidBrush(colour);
            // On failure painting stops; the brush still held is deleted by OwnedBrush.
            if (!next) return;
            if (brush.brush) DeleteObject(brush.brush);
            brush.brush = next;
            current = colour;
        }
        RECT row = {update.left, y, update.right, y + 1};
        FillRect(dc, &row, brush.brush);
    }
}

void FillBackground(HDC dc, const SetupConfig& config, const RECT& client, const RECT& update) {
    const COLORREF first = ConfigU32(config, config_layout::gradientStart);
    // Without the gradient flag, only the update rectangle is filled, with the first colour.
    if (!(ConfigFlags(config) & kGradient)) {
        OwnedBrush brush = {CreateSolidBrush(first)};
        if (brush.brush) FillRect(dc, &update, brush.brush);
        return;
    }
    // A client area without height gets nothing painted.
    if (client.bottom - client.top <= 0) return;
    const COLORREF second = ConfigU32(config, config_layout::gradientEnd);
    if (DitherGradient(dc) && FillGradientDithered(dc, first, second, client)) return;
    FillGradientRows(dc, first, second, client, update);
}
