// A parsed manifest: everything needed to build a package, with every readable
// name already turned into the numbers the records hold, and with the place in
// the manifest of each item that refers to a file, so that a file that cannot be
// read later is reported where it was named.
#pragma once
#include <stdint.h>

#include <array>
#include <optional>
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

// The entry a patch entry is rebuilt from: the variant by its name, the
// entry by its destination ('patch-from').
struct PatchFrom {
    SourcePos where;
    std::string variant;
    std::string destination;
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
    // Set: the entry is stored as a patch against that entry, whose source is
    // the old version of this entry's source.
    std::optional<PatchFrom> patchFrom;
    // The folder or pattern as written when the entry is one of its matches
    // (source.where is then the pattern's place); empty for a single file.
    std::string fromPattern;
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
    std::string displayIcon;  // the uninstall entry's icon, below the install folder
    std::vector<FileSpec> files;
    ChangeLists lists;  // INI entries, registry values, file edits
};

// Where a band's picture comes from: the look's own choice (the generated side
// picture on pages with a side panel, nothing in the header), none, or a file.
enum class PictureSource { kLook, kNone, kFile };
struct PictureRef {
    PictureSource source = PictureSource::kLook;
    FileRef file;
    // The same picture at exactly twice its width and height, which the
    // installer draws from on displays of more DPI than the layout's; empty:
    // none, the picture itself is scaled there.
    FileRef largeFile;
};

// One [[...control]] table: changes the control with its id, adds one when the
// id is new, or removes it. Sizes are pixels at 96 DPI.
struct ControlSpec {
    SourcePos where;
    uint16_t id = 0;
    bool remove = false;
    std::optional<uint16_t> kind;
    std::optional<uint32_t> style;
    std::optional<uint32_t> exStyle;
    std::optional<bool> box;
    std::optional<std::array<int32_t, 4>> rect;  // left, top, right, bottom
};

// The look of one page ([setup.page.<name>]) or of every page
// ([setup.page-style]): only what the manifest gives.
struct PageSpec {
    SourcePos where;
    std::optional<int32_t> pageColour, textColour, boxColour;
    std::optional<int32_t> sideColour, headerColour, headerTextColour;
    std::optional<int32_t> sideWidth, headerHeight;  // pixels at 96 DPI
    uint32_t flagsOn = 0, flagsOff = 0;              // PageFlag bits
    PictureRef sidePicture, headerPicture;
    bool defaultControls = true, defaultHeaderControls = true;
    std::vector<ControlSpec> controls, headerControls;
};

struct TitleStyle {
    int32_t colour = 0x00FFFFFF;
    int32_t shadowColour = 0x00000000;
    bool alignRight = false;
    LogFont font;  // height at 96 DPI
};

// Everything about the wizard's and the main window's looks beyond the
// configuration record's plain fields.
struct WizardLookSpec {
    int32_t dpi = 96;  // 96 or 120; every size in the manifest is given at 96
    // The wizard font's size in points, made a height at the dpi; 0 when the
    // manifest gives the height in pixels instead.
    int32_t fontPoints = 8;
    PageSpec allPages;
    std::array<std::optional<PageSpec>, 13> pages;  // by page type
    bool defaultBarControls = true;
    std::vector<ControlSpec> barControls;
    std::vector<FileRef> backgrounds;  // several sizes of one background picture
    std::optional<std::string> title;  // absent: the product name in full-screen mode
    TitleStyle titleStyle;
};

struct Manifest {
    std::string manifestPath;  // as named to the reader; used in messages
    std::string baseFolder;    // relative paths in the manifest start here
    std::string productName;
    std::string productVersion;
    std::string publisher;  // shown in Windows' list of installed programs
    // More for that list ([product] help-link, about-link, comments,
    // no-modify, no-repair); empty or false: the value is not written.
    std::string helpLink;
    std::string aboutLink;
    std::string comments;
    bool noModify = false;
    bool noRepair = false;
    // The vendor's identity in the setup program and its uninstaller: their
    // version resources and icons ([product] copyright, description, icon,
    // uninstaller-icon). Left out, both keep the runtime's own.
    std::string copyright;
    std::string description;
    FileRef icon;
    FileRef uninstallerIcon;  // empty: `icon`
    FileRef stub;
    FileRef output;
    // The largest size of each file of a multi-disk set (volume-size in
    // [setup]); 0 when the setup program holds the whole archive.
    uint64_t volumeSize = 0;
    // Files larger than this are downloaded at install time (download-above
    // in [setup]); 0 when only files marked `download` are.
    uint64_t downloadAbove = 0;
    Method chunkCompression = Method::kZlib;
    ConfigRecordInput config;  // sizes at 96 DPI; pages are added at build time
    WizardLookSpec look;
    FileRef uninstaller;
    // The uninstaller is Kestrel's own, chosen by the build, which gives it
    // the vendor's identity as it does the stub.
    bool builtInUninstaller = false;
    bool withoutUninstaller = false;  // uninstaller = false: not even the built-in one
    std::string uninstallerName = "Uninstall.exe";
    FileRef uninstallerTexts;  // body of the uninstaller's texts section
    // [setup.uninstaller-messages], by UninstallTextId; empty: the default.
    std::vector<std::string> uninstallerMessages;
    uint32_t codePage = 1252;  // the Windows code page of every text in the package
    FileRef extensionLibrary;
    FileRef extensionData;  // the data block handed to the extension library
    std::vector<VariantSpec> variants;
};

}  // namespace kpack
