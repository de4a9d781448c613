// The variant's registry values and keys, written or deleted after a
// successful installation.
#pragma once

void ApplyRegistryList();
