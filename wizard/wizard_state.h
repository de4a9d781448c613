// The wizard's state: the page shown and where it stands in the page sequence,
// the result of the page, and the windows and brushes of the frame. One instance
// for the process. The frame's and the main window's handles live in the run
// state (base/run_state.h), where the engine's message boxes find their owner;
// whether the file loop runs between message batches is the engine's
// installRunning (engine/engine_state.h).
#pragma once
#include <stdint.h>

struct HWND__;
struct HBRUSH__;
struct HFONT__;

enum PageResult : int {
    kPageResultRunning = 0,
    kPageResultNext = 1,
    kPageResultExit = 2,
    kPageResultBack = 1045,
};

// Bits of the navigation state: which buttons are enabled, and whether Cancel
// leaves without asking.
enum NavigationBit : unsigned {
    kNavBack = 0x1,
    kNavNext = 0x2,
    kNavCancel = 0x4,
    kNavCancelWithoutQuestion = 0x100,
};

const int kWizardFinished = -1;  // currentPageType once the wizard has ended

struct WizardState {
    int currentPageType;  // 0 to 255, or kWizardFinished
    int sequenceIndex;
    int pageResult;
    unsigned navigationState;
    bool cancelled;  // the user confirmed leaving, or the installation did not complete
    HFONT__* font;   // the wizard font, given to every created control
    HWND__* headerBand;
    HWND__* sidePanel;
    HWND__* buttonBar;
    HWND__* currentPage;
    HWND__* nextButton;
    HWND__* cancelButton;
    HBRUSH__* headerBrush;
    HBRUSH__* sideBrush;
    HBRUSH__* barBrush;
    HBRUSH__* pageBrush;
    HBRUSH__* boxBrush;
};

extern WizardState g_wizard;
