#include "integration/plugin_library.h"

// Extension libraries are not supported yet; the package's image is kept but
// never loaded.
void LoadPluginLibrary() {}
