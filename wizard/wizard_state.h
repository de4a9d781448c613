// The wizard's state: the result of the page being shown and the windows of the
// frame. One instance for the process.
#pragma once

struct HWND__;

enum PageResult : int {
    kPageResultRunning = 0,
    kPageResultNext = 1,
    kPageResultExit = 2,
    kPageResultBack = 1045,
};

struct WizardState {
    int pageResult;
    HWND__* buttonBar;
    HWND__* currentPage;
};

extern WizardState g_wizard;
