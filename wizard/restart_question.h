// The question whether to restart Windows now (dialog 131).
#pragma once
#include <windows.h>

// Shows the dialog modally over the frame (none when unattended); returns IDOK
// (restart) or IDCANCEL.
int AskRestartQuestion();

// Gives every child of `window`, first to last, `font` without redrawing;
// nothing when either is missing.
void SetFontOnChildren(HWND window, HFONT font);
