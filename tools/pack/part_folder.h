// The folder of part files that holds the stored data of downloaded entries,
// to be put at the package's download location.
#pragma once
#include <string>
#include <vector>

#include "tools/pack/package_builder.h"

namespace kpack {

// "<archiveOffset>.bin"
std::string PartFileName(uint32_t archiveOffset);

// Writes every part into `folder` (made when missing), each complete or
// absent. Part files of the same form ("<number>.bin") that the new set does
// not have, left by an earlier build, are removed so that the folder never
// mixes two builds; returns their names. Throws PackError.
std::vector<std::string> WritePartFolder(const std::string& folder,
                                         const std::vector<DownloadPart>& parts);

}  // namespace kpack
