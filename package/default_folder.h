// The default installation folder of a variant, computed once at load time.
#pragma once
#include <stdint.h>

// Leaves the variant's default folder in g_runState.installFolder: the record's
// default folder, replaced by an existing installation's folder found in the
// registry or an INI file, with path variables expanded.
void ComputeDefaultFolder(const uint8_t* record);
