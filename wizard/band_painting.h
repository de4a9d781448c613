// What the wizard's three bands paint around the page: a picture from the
// package's picture table, an etched separator line and a sunken frame.
#pragma once
#include <stdint.h>
#include <windows.h>

// `page` is the wizard page record of the page shown; `client` the band's client
// rectangle. Each draws nothing when the page asks for neither picture nor line.
void PaintHeaderBand(HDC dc, const RECT& client, const uint8_t* page);
void PaintSidePanel(HDC dc, const RECT& client, const uint8_t* page);
void PaintButtonBar(HDC dc, const RECT& client);

// A logical palette for an 8-bit picture on a palette display; null otherwise.
HPALETTE CreateDibPalette(HDC dc, const BITMAPINFOHEADER* picture);
