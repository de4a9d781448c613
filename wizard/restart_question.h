// The question whether to restart Windows now (dialog 131).
#pragma once

// Shows the dialog modally over the frame (none when unattended); returns IDOK
// (restart) or IDCANCEL.
int AskRestartQuestion();
