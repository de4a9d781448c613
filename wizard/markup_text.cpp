#include "wizard/markup_text.h"

// Until formatting is built, a text is shown as written, tags included; there
// are no links to remember or open.
void SetMarkupText(HWND control, const char* text) {
    if (control) SetWindowTextA(control, text);
}

void ClearLinks() {}

LRESULT HandleRichTextNotify(HWND, UINT, WPARAM, LPARAM) { return 0; }
