#include "integration/plugin_library.h"

// Extension libraries are not supported yet. A package that carries one is
// refused at start (shell/feature_support.h), so there is never one to load
// here.
void LoadPluginLibrary() {}
