// The removal list of a variant (section kSectionRemovalList in its uninstall
// data): the registry values and INI entries that its installation sets and
// its uninstaller removes. By default: the value and INI entry that remember
// the installation folder, and the registry list's values at or below the
// product's own key ("Software\<product>"), with the keys below it that are
// left empty. `remove-on-uninstall` on a list entry says otherwise.
#pragma once
#include <functional>
#include <string>

#include "tools/pack/container_writer.h"
#include "tools/pack/manifest.h"

namespace kpack {

// Turns a manifest text into the package's code page (or throws).
using TextEncoder = std::function<std::string(const std::string&)>;

// The section (header and body), or nothing when there is nothing to remove.
// Throws PackError, starting with `where`, for an entry marked for removal
// that the uninstaller could not find (an INI file given through a path
// variable other than #InstallDir#, a key it would refuse).
Bytes RemovalListSection(const VariantSpec& spec, const std::string& productName,
                         const std::string& where, const TextEncoder& encode);

}  // namespace kpack
