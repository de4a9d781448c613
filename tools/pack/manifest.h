// A parsed manifest: everything needed to build a package, with every readable
// name already turned into the numbers the records hold, and with the place in
// the manifest of each item that refers to a file, so that a file that cannot be
// read later is reported where it was named.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/change_lists.h"
#include "tools/pack/config_record.h"
#include "tools/pack/container_writer.h"
#include "tools/pack/variant_record.h"

namespace kpack {

struct SourcePos {
    std::string file;
    int line = 0;
    int column = 0;
};

// "file:line:col: " (or "file: " when the position is unknown).
std::string Where(const SourcePos& pos);

enum class Compression { kAuto, kZlib, kBzip2 };

// A path from the manifest, resolved against the manifest's folder, with the
// place it was written.
struct FileRef {
    std::string path;  // empty: not given
    SourcePos where;
    bool empty() const { return path.empty(); }
};

struct FileSpec {
    SourcePos where;  // the [[variant.file]] table
    FileRef source;   // empty for entries that carry no data (log-only)
    // Entry fields, as in FileEntryInput: flags holds OS bits, run fields and
    // file-times; archive fields are filled when the package is built.
    uint16_t iconIndex = 0;
    uint32_t flags = 0;
    uint32_t moreFlags = 0;
    uint32_t folderKind = 0;
    std::array<std::string, 10> strings;
    Compression compression = Compression::kAuto;
};

struct MessageOverride {
    uint32_t section = 0;
    uint32_t index = 0;
    std::string text;
};

struct VariantSpec {
    SourcePos where;
    VariantRecordInput record;  // sections left empty: filled at build time
    std::vector<MessageOverride> messages;
    FileRef informationFile;  // text of (1, 2)
    FileRef licenceFile;      // text of (2, 3)
    FileRef uninstallData;    // body of the variant's uninstall data section
    std::vector<FileSpec> files;
    ChangeLists lists;  // INI entries, registry values, file edits
};

struct Manifest {
    std::string manifestPath;  // as named to the reader; used in messages
    std::string baseFolder;    // relative paths in the manifest start here
    std::string productName;
    std::string productVersion;
    FileRef stub;
    FileRef output;
    Method chunkCompression = Method::kZlib;
    ConfigRecordInput config;  // pages are added at build time
    WizardPage pageLook;       // colours and flags of the standard pages
    FileRef uninstaller;
    std::string uninstallerName = "Uninstall.exe";
    FileRef uninstallerTexts;  // body of the uninstaller's texts section
    uint32_t codePage = 1252;  // the Windows code page of every text in the package
    FileRef plugin;
    std::vector<VariantSpec> variants;
};

}  // namespace kpack
