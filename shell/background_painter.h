// The main window's own painting in full-screen mode: a solid colour or a
// gradient, the background picture and the title with its shadow.
#pragma once
#include <windows.h>

// Answers WM_PAINT of the main window.
void PaintBackground(HWND window);
