// The unattended installation: checks, every file step and the completion,
// without any window.
#pragma once

// The result is in g_engine.errorState.
void RunInstallation();
