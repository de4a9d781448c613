// The main window's own painting in full-screen mode: a solid colour or a
// gradient, the background picture and the title with its shadow.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/picture_table.h"

// Answers WM_PAINT of the main window with the loaded configuration, background
// picture, title text and title style (each of the last three may be absent).
// Paints off-screen and copies the update rectangle; paints the window directly
// when no off-screen bitmap can be had.
void PaintBackground(HWND window);

// The picture over the client area (0, 0, right, bottom): tiled, stretched or
// placed once, as the configuration flags say.
void DrawBackgroundPicture(HDC dc, const PictureView& picture, const RECT& client,
                           uint32_t configFlags);

// The title `text` (or none) with its shadow, as `style` (a title style record of
// title_style_layout::size bytes, or none) asks. Nothing without both.
void DrawBackgroundTitle(HDC dc, const char* text, const uint8_t* style);
