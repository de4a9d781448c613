// What the wizard's three bands paint around the page: a picture from the
// package's picture table, an etched separator line and a sunken frame, and the
// palette that pictures need on displays of 256 colours or fewer.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/picture_table.h"
#include "wizard/band_geometry.h"

// `page` is the wizard page record of the page shown (at least its fixed part,
// as checked at load); `client` the band's client rectangle. Each draws nothing
// when the page asks for neither picture nor line; a picture index that leads
// to no sound picture draws no picture, and the line still.
void PaintHeaderBand(HDC dc, const RECT& client, const uint8_t* page);
void PaintSidePanel(HDC dc, const RECT& client, const uint8_t* page);
void PaintButtonBar(HDC dc, const RECT& client);

// A picture as a band shows it: `view` drawn at width x height, which differ
// from the view's own size on a scaled display (wizard/display_scale.h).
struct ShownPicture {
    PictureView view;
    int32_t width, height;
};

// The band picture a page field names, at the display's scale: its larger
// copy when the package has one and the display is scaled. False for none.
bool FindBandPicture(int32_t index, ShownPicture* picture);

// Draws `picture` (or none) at the top-left corner of `pictureRect`, with a
// sunken frame inside that rectangle when `framed`, and the etched line `line`
// (or none). The shades come from `bandColour`: the system's button shadow and
// highlight for kSystemColour, else half its brightness and white.
void DrawBandDecor(HDC dc, const ShownPicture* picture, const PixelRect& pictureRect,
                   const PixelRect* line, COLORREF bandColour, bool framed);

// Draws the whole of `picture` into the rectangle (x, y, w, h), scaled when the
// sizes differ, with the device context's stretch mode.
void DrawPicture(HDC dc, const PictureView& picture, int x, int y, int w, int h);

// The same, smoothed (halftone) when the sizes differ, the device context left
// as it was.
void DrawPictureSmoothly(HDC dc, const PictureView& picture, int x, int y, int w, int h);

// A logical palette for an 8-bit picture (a header accepted by the picture
// views, so that its colour table is known to be whole); null for other bit
// counts. On a palette display of 8 bits the first and last ten entries are the
// system's own.
HPALETTE CreateDibPalette(HDC dc, const BITMAPINFOHEADER* picture);

// Planes times bits per pixel of the display behind `dc`.
int DisplayBitsPerPixel(HDC dc);
