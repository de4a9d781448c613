// Creating and releasing the process-wide run state.
#pragma once

struct HINSTANCE__;

enum InitResult : int {
    kInitReady = 0,
    kInitHandedOver = 1,  // this installer already runs; its window was brought forward
    kInitNoMemory = 2,    // the run state's buffers could not be allocated
};

// Fills g_runState. Unless the result is kInitReady nothing is left to release.
InitResult InitRuntime(HINSTANCE__* instance);
void ReleaseRuntime();
