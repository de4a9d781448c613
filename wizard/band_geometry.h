// Where the wizard's bands put their picture, separator line and sunken frame.
// Plain arithmetic in band client coordinates (top-left corner at 0, 0), kept
// apart from the drawing so that it can be checked without a display.
#pragma once
#include <stdint.h>

struct PixelRect {
    int32_t left, top, right, bottom;
};

// The header picture of size w x h in a band of clientWidth x clientHeight,
// placed by the page flags kHeaderPictureCentredY and kHeaderPictureRight.
// Centred vertically, a picture taller than the band gets a negative top (cut
// equally at both ends) and no left margin.
PixelRect HeaderPictureRect(uint32_t pageFlags, int32_t clientWidth, int32_t clientHeight,
                            int32_t w, int32_t h);

// The side picture: at the top-left corner, clipped to the panel, or centred
// with its full size (kSidePictureCentred).
PixelRect SidePictureRect(uint32_t pageFlags, int32_t clientWidth, int32_t clientHeight, int32_t w,
                          int32_t h);

// The two-pixel line rectangles of the bands.
PixelRect HeaderLineRect(const PixelRect& client);  // along the bottom edge
PixelRect SideLineRect(const PixelRect& client);    // along the right edge
PixelRect BarLineRect(const PixelRect& client);     // along the top edge

// An etched line: exactly two pixels wide, a dark column at the left and a light
// one at the right; otherwise a dark row at the top and a light row at the
// bottom.
void EtchedLineBars(const PixelRect& line, PixelRect* dark, PixelRect* light);

// A sunken frame inside `picture`: dark[0] top and dark[1] left (each one pixel
// short of the far corner), light[0] bottom and light[1] right (full length).
void SunkenFrameBars(const PixelRect& picture, PixelRect dark[2], PixelRect light[2]);
