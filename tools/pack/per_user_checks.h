// What a package installed for the user who runs it ([setup] scope = "user")
// may not ask for: anything that writes outside that user's own places (the
// machine's part of the registry, the Windows and system folders, the fonts,
// shared counts, component registration, every user's shortcuts), since that
// user may have no administrator rights and the installer asks for none. Each
// is refused at build time, where it is written, saying why; the installer
// itself would fail half-way through, or write where it should not.
#pragma once

#ifndef TOML_EXCEPTIONS
#define TOML_EXCEPTIONS 0
#endif
#include <toml++/toml.h>

#include "tools/pack/manifest.h"

namespace kpack {

// Checks `manifest`, read from the document `root`, as a package with scope
// "user". Throws PackError ("file:line:col: ...") at the first key that would
// write outside the user's own places.
void CheckUserPlaces(const toml::table& root, const Manifest& manifest);

}  // namespace kpack
