/*
 * Defines the single zero-initialised run state that the program shares.
 */
#include "shell/run_state.h"

RunState g_runState = {};
