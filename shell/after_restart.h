// What has to wait for the next start of Windows.
#pragma once

// True when the current variant has an entry to run after the restart.
bool HasActionsAfterRestart();
