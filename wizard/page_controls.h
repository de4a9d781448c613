// The controls of a band or page, created from the control records of the
// package.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/wizard_page.h"

// Creates the `count` controls of `records` in `parent`, each with the wizard
// font. A record of a kind without a window class, or whose window cannot be
// made, is passed over. `background` and `box` (-1 = system colour) are the
// colours given to rich texts: display texts take the background, boxes the
// box colour.
void CreatePageControls(HWND parent, uint32_t count, const PageControl* records, int32_t background,
                        int32_t box);

// Destroys every child window of `window`.
void ClearChildren(HWND window);
