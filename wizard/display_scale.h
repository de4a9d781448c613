// How much larger than laid out the wizard is drawn. A package lays the
// wizard out in pixels for 96 DPI (or 120, when its configuration says so).
// Where Windows shows this DPI-aware program the display's real DPI (Vista
// and later) and that is more, every size, font and picture is scaled by the
// ratio, so that the wizard is as large as designed and sharp. Elsewhere, and
// on a display of no more DPI, it is drawn exactly as laid out.
#pragma once
#include <stdint.h>

struct DisplayScale {
    int32_t displayDpi;  // the DPI drawn at; equal to designDpi when unscaled
    int32_t designDpi;   // the DPI the package was laid out for
};

extern DisplayScale g_displayScale;

// Measures the display once the package is loaded, before the first window.
void MeasureDisplayScale(uint32_t configFlags);

// A size in the package's pixels as pixels on the display.
int32_t ScaleToDisplay(int32_t pixels);
