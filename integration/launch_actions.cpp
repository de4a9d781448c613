#include "integration/launch_actions.h"

// Running programs at the end of the installation is not built yet.
void RunLaunchActions(int, LaunchKinds, bool) {}
