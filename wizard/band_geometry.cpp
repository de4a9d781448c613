/*
 * Computes band rectangles from sizes and page flags for the painting code, with no device
 * involved; pictures are placed, then line and frame bars are split into dark and light one-pixel
 * strips.
 */
#include "wizard/band_geometry.h"

#include "package/record_layout.h"

PixelRect HeaderPictureRect(uint32_t pageFlags, int32_t clientWidth, int32_t clientHeight,
                            int32_t w, int32_t h) {
    int32_t top = 0, left = 0;
    // Example: band 60 high, picture 40 high gives top 10 and left 10; a picture 80 high gives top
    // -10 and left stays 0.
    if (pageFlags & kHeaderPictureCentredY) {
        top = (clientHeight - h) / 2;
        // The margin above a centred picture is kept at its left as well.
        if (top > 0) left = top;
    }
    // The left margin is mirrored to the right edge: client width 500, w 100, margin 10 gives left
    // 390.
    if (pageFlags & kHeaderPictureRight) left = clientWidth - w - left;
    return {left, top, left + w, top + h};
}

PixelRect SidePictureRect(uint32_t pageFlags, int32_t clientWidth, int32_t clientHeight, int32_t w,
                          int32_t h) {
    if (pageFlags & kSidePictureCentred) {
        int32_t left = (clientWidth - w) / 2, top = (clientHeight - h) / 2;
        return {left, top, left + w, top + h};
    }
    // Not centred, right and bottom are cut to the client size, so a larger picture does not reach
    // past the panel.
    return {0, 0, w < clientWidth ? w : clientWidth, h < clientHeight ? h : clientHeight};
}

PixelRect HeaderLineRect(const PixelRect& client) {
    return {client.left, client.bottom - 2, client.right, client.bottom};
}

PixelRect SideLineRect(const PixelRect& client) {
    return {client.right - 2, client.top, client.right, client.bottom};
}

PixelRect BarLineRect(const PixelRect& client) {
    return {client.left, client.top, client.right, client.top + 2};
}

void EtchedLineBars(const PixelRect& line, PixelRect* dark, PixelRect* light) {
    // A line exactly two pixels wide is treated as vertical, like the side line; any other width
    // as horizontal.
    if (line.right - line.left == 2) {
        *dark = {line.left, line.top, line.left + 1, line.bottom};
        *light = {line.left + 1, line.top, line.right, line.bottom};
    } else {
        *dark = {line.left, line.top, line.right, line.top + 1};
        *light = {line.left, line.bottom - 1, line.right, line.bottom};
    }
}

void SunkenFrameBars(const PixelRect& picture, PixelRect dark[2], PixelRect light[2]) {
    const PixelRect& p = picture;
    dark[0] = {p.left, p.top, p.right - 1, p.top + 1};
    dark[1] = {p.left, p.top, p.left + 1, p.bottom - 1};
    light[0] = {p.left, p.bottom - 1, p.right, p.bottom};
    light[1] = {p.right - 1, p.top, p.right, p.bottom};
}
