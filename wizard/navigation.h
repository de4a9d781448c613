// The buttons of the button bar as a page sees them: which are enabled, their
// captions, and staying on the page.
#pragma once
#include <stdint.h>
#include <windows.h>

// Which button SetButtonCaption names.
enum BarButton : int { kBarButtonBack = 1, kBarButtonNext = 2, kBarButtonCancel = 4 };

// Records `mask` (NavigationBit) and enables Back, Next and Cancel by it.
void SetNavigationState(unsigned mask);
// Gives `button` the caption (8, index); any other button value does nothing.
void SetButtonCaption(int button, uint32_t index);
// A page procedure's answer to a command that must keep the wizard on the
// page: the button bar then does nothing. Always TRUE.
INT_PTR StayOnPage(HWND page);
