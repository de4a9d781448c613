#include "shell/relaunch.h"

// Relaunching a temp copy and restart-time file operations are not built yet:
// both report failure, so the installer goes on from where it runs.
bool RelaunchFromTemp(int, bool) { return false; }
bool ScheduleAtRestart(const char*, const char*) { return false; }
