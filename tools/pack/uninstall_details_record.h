// The variant's uninstall details chunk (package/uninstall_details.h): the
// version, publisher, icon and estimated size that the installer adds to the
// product's entry in Windows' list of installed programs.
#pragma once
#include <stdint.h>

#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

struct UninstallDetailsInput {
    uint64_t installedBytes = 0;  // the variant's files and uninstaller, uncompressed
    std::string version;          // texts already in the package's code page
    std::string publisher;
    std::string icon;  // below the installation folder; empty: the uninstaller's own
    // The additions; when all are empty or off, the record ends after the icon,
    // as it did before they existed.
    std::string helpLink;
    std::string aboutLink;
    std::string comments;
    bool noModify = false;
    bool noRepair = false;
};

Bytes BuildUninstallDetails(const UninstallDetailsInput& input);

}  // namespace kpack
