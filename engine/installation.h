// The unattended installation: checks, every file step and the completion,
// without any window.
#pragma once

void RunInstallation();
