#include "wizard/band_painting.h"

// Band pictures and lines are not drawn yet: the bands show their colour only.
void PaintHeaderBand(HDC, const RECT&, const uint8_t*) {}
void PaintSidePanel(HDC, const RECT&, const uint8_t*) {}
void PaintButtonBar(HDC, const RECT&) {}
HPALETTE CreateDibPalette(HDC, const BITMAPINFOHEADER*) { return nullptr; }
