// What every page procedure builds on: the common handling of a page's
// messages, its texts, and the buttons of the button bar.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/wizard_page.h"

// Which button SetButtonCaption names.
enum BarButton : int { kBarButtonBack = 1, kBarButtonNext = 2, kBarButtonCancel = 4 };

// The page record of the page shown (or about to be); null when none.
const WizardPage* CurrentPageRecord();

// The frame's client size and the button bar's height, from the configuration.
int32_t FrameClientWidth();
int32_t FrameClientHeight();
int32_t ButtonBarHeight();

// The common part of every page procedure: WM_INITDIALOG creates the page's
// brushes and controls and places it beside the bands; colour messages follow
// the page's colours; WM_NCDESTROY releases the brushes. Every other message
// goes to the rich text notifications. The result is the dialog procedure's.
INT_PTR PageDefaultProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Texts of a page being initialised: window captions, body texts 1000 to 1003,
// button captions, then the navigation state `mask` (Back taken away on the
// first page; Cancel without question in preview mode).
void InitPageTexts(HWND page, unsigned mask);

// Records `mask` (NavigationBit) and enables Back, Next and Cancel by it.
void SetNavigationState(unsigned mask);
// Gives `button` the caption (8, index); any other button value does nothing.
void SetButtonCaption(int button, uint32_t index);
// A page procedure's answer to a command that must keep the wizard on the
// page: the button bar then does nothing. Always TRUE.
INT_PTR StayOnPage(HWND page);
