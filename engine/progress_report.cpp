#include "engine/progress_report.h"

// No progress page exists yet (the unattended road has none): until the
// wizard's progress page takes these over, the reports go nowhere.
void SetProgressPercent(unsigned) {}
void ShowCurrentFile(const char*) {}
