// Resource numbers of the runtime program.
#pragma once

#define IDD_CHILD_PANEL 112  // frame (windowed), button bar, pages
#define IDD_POPUP_FRAME 113  // frame in full-screen mode
#define IDD_HIDDEN_BAND 132  // header band and side panel, created hidden
#define IDD_RESTART_QUESTION 131
#define IDI_SETUP 800
#define IDC_RESTART_TEXT 1000
