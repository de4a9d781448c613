// Preview copies of a setup program: each shows one page of one variant's
// wizard and then ends, installing nothing (page preview record, chunk 0x143B).
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

namespace kpack {

struct PreviewPage {
    uint16_t variant;  // index in the package's variant order
    uint8_t pageType;  // PageType
    std::string variantName;
};

// Every page that the wizard of the setup program (or package file) at `path`
// can show, variant by variant in each one's page order. Throws PackError for
// a file without a readable package.
std::vector<PreviewPage> ListPreviewPages(const std::string& path);

// A copy of the setup program at `path` whose package shows only `page`: the
// page preview record leads the chunk stream, any earlier one is left out, and
// the archive is dropped, since a preview reads no file data. Throws PackError
// for a file without a readable package.
Bytes BuildPreviewSetup(const std::string& path, const PreviewPage& page);

}  // namespace kpack
