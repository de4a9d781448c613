// Reading a manifest (TOML) into a Manifest. Names are checked against their
// tables, unknown keys are errors, and every error names the file, line and
// column. Files named by the manifest are not opened here.
#pragma once
#include <string>

#include "tools/pack/manifest.h"

namespace kpack {

// `manifestPath` is used in messages; relative paths in the manifest are taken
// from `baseFolder`. Throws PackError.
Manifest ParseManifest(const std::string& text, const std::string& baseFolder,
                       const std::string& manifestPath = "kestrel.toml");

// Reads and parses a manifest file; its folder is the base folder.
Manifest ReadManifestFile(const std::string& path);

}  // namespace kpack
