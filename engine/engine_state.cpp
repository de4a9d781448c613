/*
 * Shared engine state and the record of the latest install error.
 */
#include "engine/engine_state.h"

#include <string.h>

#include "base/run_state.h"

EngineState g_engine = {};

void SetInstallError(int code, const char* detail) {
    g_engine.errorState = code;
    // Without a detail buffer only the code is kept.
    if (!g_engine.errorDetail) return;
    g_engine.errorDetail[0] = 0;
    if (detail) strncat(g_engine.errorDetail, detail, kPathCapacity - 1);
}
