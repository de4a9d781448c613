// The wizard's frame and the three bands around its page.
#pragma once
#include <windows.h>

// The frame's dialog procedure (templates 112 windowed, 113 full screen):
// places the frame, makes the wizard font and creates the header band, side
// panel and button bar.
INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// Procedures of the bands, created by the frame.
INT_PTR CALLBACK HeaderBandProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SidePanelProc(HWND band, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ButtonBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
