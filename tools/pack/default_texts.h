// The English texts a package gets unless its manifest says otherwise. Texts that
// name the product are made from its name and version.
#pragma once
#include <string>

#include "tools/pack/variant_record.h"

namespace kpack {

MessageSections DefaultTexts(const std::string& productName, const std::string& version);

}  // namespace kpack
