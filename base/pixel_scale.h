// Sizes in pixels laid out for one DPI and shown at another: the wizard's
// layout is made for 96 or 120 DPI and drawn on displays of any.
#pragma once
#include <stdint.h>

enum : int32_t { kStandardDpi = 96, kLargeFontsDpi = 120 };

// `value` pixels at `fromDpi` as pixels at `toDpi`, rounded to the nearest
// (halves away from zero). A negative value, such as a font's height in a
// LOGFONT, keeps its sign and scales like its size.
int32_t ScalePixels(int32_t value, int32_t toDpi, int32_t fromDpi);
