// The colours by which the bands and the page answer the system's questions
// about their controls' colours, and the brushes those answers hand out.
#pragma once
#include <stdint.h>
#include <windows.h>

// Deletes *brush (if any) and makes a new solid one of `colour`, or of the
// system colour `systemColour` (COLOR_*) when colour is -1. With colour -1 and
// systemColour -1 no brush is made.
void ReplaceBrush(HBRUSH__** brush, int32_t colour, int systemColour);
void DeleteBrush(HBRUSH__** brush);

// WM_CTLCOLORMSGBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG or WM_CTLCOLORSTATIC.
bool IsControlColourMessage(UINT message);

// The answer to a colour message: null (default handling) when both colours
// are -1; otherwise sets the text colour and the background colour that are
// not -1 on the device context `dc` and returns `brush`.
INT_PTR AnswerColour(WPARAM dc, int32_t textColour, int32_t background, HBRUSH brush);
