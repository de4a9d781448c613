#include "integration/launch_actions.h"

// Running programs and documents is not built yet. A package whose entries ask
// for it is refused at start (shell/feature_support.h), so the file lists that
// get here have no entry to run and there is nothing to do.
void RunLaunchActions(int, LaunchKinds, bool) {}
