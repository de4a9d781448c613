/*
 * Zero-initialised storage for the one process-wide run state.
 */
#include "base/run_state.h"

RunState g_runState = {};
