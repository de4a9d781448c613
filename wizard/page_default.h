// What every page procedure builds on: the common handling of a page's
// messages, the page record shown, and the frame's layout from the
// configuration.
#pragma once
#include <stdint.h>
#include <windows.h>

#include "package/wizard_page.h"

// The page record of the page shown (or about to be); null when none.
const WizardPage* CurrentPageRecord();

// The frame's client size and the button bar's height, from the configuration;
// and a page's side panel width and header band height (0 for no page). All
// in the display's pixels (wizard/display_scale.h).
int32_t FrameClientWidth();
int32_t FrameClientHeight();
int32_t ButtonBarHeight();
int32_t PageSideWidth(const WizardPage* page);
int32_t PageHeaderHeight(const WizardPage* page);

// The common part of every page procedure: WM_INITDIALOG creates the page's
// brushes and controls and places it beside the bands; colour messages follow
// the page's colours; WM_NCDESTROY releases the brushes. Every other message
// goes to the rich text notifications. The result is the dialog procedure's.
INT_PTR PageDefaultProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
