#include "wizard/display_scale.h"

#include <windows.h>

#include "base/pixel_scale.h"
#include "package/record_layout.h"

DisplayScale g_displayScale = {kStandardDpi, kStandardDpi};

namespace {

typedef BOOL(WINAPI* IsProcessDpiAwareFn)();

// The display's DPI as this process sees it; 0 where Windows may stretch the
// program's windows itself (not DPI-aware) or never heard of it (before
// Vista), so that the layout is left as it is.
int32_t AwareDisplayDpi() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    IsProcessDpiAwareFn isAware =
        user32 ? reinterpret_cast<IsProcessDpiAwareFn>(
                     reinterpret_cast<void*>(GetProcAddress(user32, "IsProcessDPIAware")))
               : nullptr;
    if (!isAware || !isAware()) return 0;
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int32_t dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

void MeasureDisplayScale(uint32_t configFlags) {
    DisplayScale& scale = g_displayScale;
    scale.designDpi = (configFlags & kDesignedFor120Dpi) ? kLargeFontsDpi : kStandardDpi;
    const int32_t display = AwareDisplayDpi();
    // Never smaller than laid out: a 120-DPI layout on a 96-DPI display stays
    // as large as it always was.
    scale.displayDpi = display > scale.designDpi ? display : scale.designDpi;
}

int32_t ScaleToDisplay(int32_t pixels) {
    return ScalePixels(pixels, g_displayScale.displayDpi, g_displayScale.designDpi);
}
