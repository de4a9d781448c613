// Whether the texts of another program's controls fit them: a check of the
// wizard's layout at any DPI. The controls belong to another process, so their
// font cannot be borrowed; the caller makes the one the wizard uses, at the
// display's DPI, and each text is measured with it the way its control lays
// it out.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace ui {

// The wizard's font at the display's DPI of this (DPI-aware) process.
HFONT CreateFontAtDisplayDpi(const std::string& face, int points);

// One line per shown control under `root` whose text does not fit it:
// statics (wrapped as they wrap), push buttons, check boxes, radio buttons and
// group boxes (their text and the mark beside it) and rich texts (the last
// character's line inside the client area). Edit boxes scroll and are left out.
std::vector<std::string> ClippedTexts(HWND root, HFONT font);

}  // namespace ui
