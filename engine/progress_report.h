// What the file loop tells the progress page: the percentage done and the file
// in hand. Both do nothing while no progress page is shown.
#pragma once

void SetProgressPercent(unsigned percent);
void ShowCurrentFile(const char* path);
