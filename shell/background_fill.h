// The full-screen background's colour: one solid colour, or a vertical
// gradient from the configuration's first colour at the top to its second at the
// bottom.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/setup_config.h"

// Fills `update` with the first colour, or, with the gradient flag, paints the
// gradient over `client`: dithered in bands of eight rows on displays of more
// than 8 bits per pixel (except on Windows NT 4), one row at a time otherwise.
// A client area without height gets no gradient.
void FillBackground(HDC dc, const SetupConfig& config, const RECT& client, const RECT& update);

// The two ways of painting the gradient, each for colours `top` and `bottom`
// over a client area whose top is row 0. The dithered one paints the whole
// client area; the row one the rows of `update`, both edges included. False when
// the pattern's memory or brush could not be had (nothing more is painted).
bool FillGradientDithered(HDC dc, COLORREF top, COLORREF bottom, const RECT& client);
void FillGradientRows(HDC dc, COLORREF top, COLORREF bottom, const RECT& client,
                      const RECT& update);
