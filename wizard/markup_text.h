// Texts of the wizard's controls are written in a small tag language (bold,
// italic, underline, strike-out, links, point size and five colours). These calls
// put such a text into a control and answer the rich text controls' link and
// selection notifications.
#pragma once
#include <windows.h>

#include "wizard/link_registry.h"  // ClearLinks, on each page initialisation and at shut-down

// The window classes of rich text controls: the version-2 library's, else the
// first version's.
const char kRichEdit20Class[] = "RichEdit20A";
const char kRichEdit10Class[] = "RICHEDIT";

// Sets the control's text without its tags and, for a rich text control, applies
// the formatting they ask for. A null control does nothing.
void SetMarkupText(HWND control, const char* text);

// Every wizard window procedure hands the messages it does not consume here.
// Opens a clicked link and keeps display texts free of selections; always 0.
LRESULT HandleRichTextNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
