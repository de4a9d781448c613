// The keys of a file that ask for more than copying it: a font to register,
// a component to register, a shared file to count, and the checks that a
// file's flags for these and for running it make sense together. Shared by
// the manifest reader (names to flags) and the inspector (flags to words).
#pragma once
#include <stdint.h>

#include <optional>
#include <string>

#include "tools/pack/manifest.h"
#include "tools/pack/names.h"

namespace kpack {

// "register = ...": how the runtime registers the file.
const NameTable& RegistrationNames();

// Applies "font", "register" and "shared" to `file` and checks the file's
// flags as a whole; returns what is wrong, or "" when nothing is.
std::string ApplyIntegrationKeys(bool font, std::optional<uint32_t> registration, bool shared,
                                 FileSpec& file);

// For the inspector: what the runtime does with the file besides copying it
// ("font, registered through its entry points, shared count"), "none" when
// nothing; and how it runs it ("after-wizard program, wait, ...", "never").
std::string IntegrationSummary(uint32_t flags, uint32_t moreFlags, uint32_t folderKind);
std::string RunSummary(uint32_t flags);

}  // namespace kpack
