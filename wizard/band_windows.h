// The header band and the side panel: shown, coloured and painted for each
// page (bands_for_page.h). The frame creates them.
#pragma once
#include <windows.h>

INT_PTR CALLBACK HeaderBandProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SidePanelProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam);
