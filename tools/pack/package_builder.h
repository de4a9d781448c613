// Turning a parsed manifest into package bytes: the marker, the chunk stream
// (configuration, then each variant's texts and file list, then the shared
// chunks), the end record and the archive.
#pragma once
#include "tools/pack/manifest.h"
#include "tools/pack/member_compressor.h"

namespace kpack {

// The stored data of a downloaded entry, kept out of the archive: the file
// "<archiveOffset>.bin" at the package's download location.
struct DownloadPart {
    uint32_t archiveOffset;
    Bytes data;
};

struct BuildOptions {
    unsigned threads = 0;       // compression threads; 0 = one per core
    ProgressCallback progress;  // called after each compressed member
    // Receives the part files of downloaded entries; a package that has any
    // is refused while this is null.
    std::vector<DownloadPart>* parts = nullptr;
};

// Reads every file the manifest names. Throws PackError naming the manifest
// place of a file that cannot be read or of a value that does not fit.
Bytes BuildPackage(const Manifest& manifest, const BuildOptions& options = {});

// The texts of a variant: the defaults for the product, the information and
// licence files, then the manifest's overrides.
MessageSections VariantTexts(const Manifest& manifest, const VariantSpec& variant);

// What the uninstaller entry installs after the uninstaller program: a section
// stream (the uninstaller's texts section when `texts` is given) ending with an
// end record (flags 0), the place where the installer appends its log.
Bytes UninstallerTrailer(const Bytes* texts = nullptr);
// One section of an uninstaller's stream: `tag`, flags 0, the body's size, the
// body. A variant's uninstall data chunk holds one such section.
Bytes UninstallSection(uint16_t tag, const Bytes& body);

}  // namespace kpack
