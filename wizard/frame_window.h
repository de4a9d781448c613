// The wizard's frame, which creates the three bands around its page.
#pragma once
#include <windows.h>

// The frame's dialog procedure (templates 112 windowed, 113 full screen):
// places the frame, makes the wizard font and creates the header band, side
// panel and button bar.
INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
