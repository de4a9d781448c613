// A readable dump of a setup program or package file, read the way the installer
// reads it, with a check of every stored file and a verdict on completeness.
#pragma once
#include <stdint.h>

#include <iosfwd>
#include <string>

namespace kpack {

// Returns 0 when the package is complete and undamaged, 1 otherwise; what is
// wrong is written to `out` with the rest of the dump. Never trusts the input.
// With `partsFolder`, the files of downloaded entries are checked in that
// folder (present, of their stored size and digest). Texts are printed in
// UTF-8, converted from `codePage`; 0 takes the code page the wizard font's
// character set names, else 1252.
int InspectPackage(const std::string& path, std::ostream& out,
                   const std::string& partsFolder = "", uint32_t codePage = 0);

}  // namespace kpack
