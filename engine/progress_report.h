// What the file loop tells the progress page: the percentage done and the file
// in hand. The page lives in the wizard, above the engine, so it is reached
// through a table that the wizard fills while the page is shown; with the
// table empty (no page, or the unattended road) a report goes nowhere.
#pragma once

struct ProgressDisplay {
    void (*showPercent)(unsigned percent);  // 0 to 100
    void (*showFile)(const char* path);
    // The parts are fetched: the page's texts go back from the download
    // texts to those of the installation.
    void (*downloadsDone)();
};

extern ProgressDisplay g_progressDisplay;

// Reports `percent` done; values above 100 count as 100. The last value is
// kept in g_lastProgressPercent.
void SetProgressPercent(unsigned percent);
void ShowCurrentFile(const char* path);
void ReportDownloadsDone();

extern unsigned g_lastProgressPercent;
