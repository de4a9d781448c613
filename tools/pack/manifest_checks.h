// The values a manifest may hold that the installer would take without a word
// and turn into a wrong installation: a path variable it does not know (it
// drops the token), a control character in a name, a '..' that leads the file
// of an INI entry or a file edit out of its folder, a number value that is no
// number, a character the package's code page lacks, two entries that land on
// one file, a destination longer than the installer's paths. Each is refused
// at build time as one line with its place in the manifest.
#pragma once
#include <string>

#ifndef TOML_EXCEPTIONS
#define TOML_EXCEPTIONS 0
#endif
#include <toml++/toml.h>

#include "tools/pack/manifest.h"

namespace kpack {

// Checks every value of the parsed document `root` by its key, and the
// entries `manifest` was made of. Throws PackError ("file:line:col: ...").
void CheckManifestValues(const toml::table& root, const Manifest& manifest);

}  // namespace kpack
