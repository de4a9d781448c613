#include "engine/progress_report.h"

ProgressDisplay g_progressDisplay = {};
unsigned g_lastProgressPercent = 0;

void SetProgressPercent(unsigned percent) {
    if (percent > 100) percent = 100;
    g_lastProgressPercent = percent;
    if (g_progressDisplay.showPercent) g_progressDisplay.showPercent(percent);
}

void ShowCurrentFile(const char* path) {
    if (g_progressDisplay.showFile) g_progressDisplay.showFile(path);
}

void ReportDownloadsDone() {
    if (g_progressDisplay.downloadsDone) g_progressDisplay.downloadsDone();
}
