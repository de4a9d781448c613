/*
 * Forwards progress to the user interface through its optional calls, each skipped while unset.
 */
#include "engine/progress_report.h"

#include "base/user_interface.h"

unsigned g_lastProgressPercent = 0;

void SetProgressPercent(unsigned percent) {
    if (percent > 100) percent = 100;
    // Stored before the call, so the value stays current even when no percentage callback is set.
    g_lastProgressPercent = percent;
    if (g_userInterface.showPercent) g_userInterface.showPercent(percent);
}

void ShowCurrentFile(const char* path) {
    if (g_userInterface.showFile) g_userInterface.showFile(path);
}

void ReportDownloadsDone() {
    if (g_userInterface.downloadsDone) g_userInterface.downloadsDone();
}
