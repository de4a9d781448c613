#include "shell/background_painter.h"

// The background is not painted yet; validating the update region keeps the
// window from being asked again and again.
void PaintBackground(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
}
