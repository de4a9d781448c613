// Turning a parsed manifest into package bytes: the marker, the chunk stream
// (configuration, then each variant's texts and file list, then the shared
// chunks), the end record and the archive.
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "tools/pack/archive_spool.h"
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
    // Members larger than this are compressed in blocks of this size; 0 for
    // kDeflateBlockSize (and kWholeMemberLimit). The output depends on it,
    // never on the threads.
    size_t blockSize = 0;
    ProgressCallback progress;  // called as members and blocks are written
    // Receives the part files of downloaded entries; a package that has any
    // is refused while this is null.
    std::vector<DownloadPart>* parts = nullptr;
    // SOURCE_DATE_EPOCH as a FILETIME value: the members' stored times are
    // clamped to it, so that the package does not depend on when the sources
    // were checked out (see ClampFileTimes).
    std::optional<uint64_t> latestFileTime;
    // Turns the uninstaller program, once it carries the vendor's identity,
    // into the one the package holds (signed); unset: as it is.
    std::function<Bytes(const Bytes&)> signUninstaller;
};

// Reads every file the manifest names. Throws PackError naming the manifest
// place of a file that cannot be read or of a value that does not fit.
Bytes BuildPackage(const Manifest& manifest, const BuildOptions& options = {});

// A package whose archive waits in a temp file beside its output.
struct SpooledPackage {
    Bytes chunks;  // the marker, the chunk stream and the end record
    std::unique_ptr<ArchiveSpool> archive;
};

// BuildPackage for writing to `outputPath`: the archive is spooled beside it
// as members are compressed, so memory does not grow with the payload.
SpooledPackage BuildSpooledPackage(const Manifest& manifest, const BuildOptions& options,
                                   const std::string& outputPath);
// Writes `prefix` (the padded stub, or a package file's padding) and the
// package to `path`, complete or not at all.
void WriteSpooledPackage(const std::string& path, const Bytes& prefix, SpooledPackage& package);
// The whole package in memory, for cutting into volumes.
Bytes SpooledPackageBytes(SpooledPackage& package);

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
