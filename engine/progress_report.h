// What the file loop tells the user about its progress: the percentage done
// and the file in hand, through the user interface's calls (nowhere on the
// unattended road, or while no progress page is shown).
#pragma once

// Reports `percent` done; values above 100 count as 100. The last value is
// kept in g_lastProgressPercent.
void SetProgressPercent(unsigned percent);
void ShowCurrentFile(const char* path);
void ReportDownloadsDone();

extern unsigned g_lastProgressPercent;
