// The package's extension library: written to a temp file, loaded and called at
// fixed moments of the run.
#pragma once

void LoadPluginLibrary();
