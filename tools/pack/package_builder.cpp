#include "tools/pack/package_builder.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/extension_check.h"
#include "package/extension_image.h"
#include "package/program_image.h"
#include "package/record_layout.h"
#include "package/rotate_sum.h"
#include "tools/pack/archive_spool.h"
#include "tools/pack/code_page.h"
#include "tools/pack/default_texts.h"
#include "tools/pack/file_list_record.h"
#include "tools/pack/file_times.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack.h"
#include "tools/pack/patch_encoder.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/package_seal.h"
#include "tools/pack/pe_version.h"
#include "tools/pack/wizard_look.h"
#include "tools/pack/removal_list.h"
#include "tools/pack/sha256.h"
#include "tools/pack/uninstall_details_record.h"

namespace kpack {

namespace {

// Chunk bodies below this size are stored plain: a compression frame would
// cost more than it saves.
constexpr size_t kTinyChunk = 64;

constexpr uint32_t kMebibyte = 1024 * 1024;

Bytes ReadReferencedFile(const FileRef& ref, const std::string& what) {
    try {
        return ReadWholeFile(ref.path, what);
    } catch (const PackError& error) { throw PackError(Where(ref.where) + error.what()); }
}

std::string TextFile(const FileRef& ref, const std::string& what, uint32_t codePage) {
    Bytes data = ReadReferencedFile(ref, what);
    for (uint8_t b : data)
        if (b == 0)
            throw PackError(Where(ref.where) + what + " '" + ref.path +
                            "' holds a NUL byte; it must be text");
    std::string text(data.begin(), data.end());
    // Here the file's own line and column can name a character the code page
    // lacks; once among the texts, it is only a message number.
    CheckTextFile(text, codePage, ref.path, what);
    return text;
}

// Some content: bytes kestrel-pack made, or a source file, which is read
// again only when it is compressed (a payload need not fit in memory).
struct Content {
    std::shared_ptr<const Bytes> bytes;  // null for a file
    std::string path;
    uint64_t size = 0;
    uint32_t sum = 0;
};

Bytes ContentRange(const Content& content, uint64_t offset, size_t length) {
    if (content.bytes)
        return Bytes(content.bytes->begin() + static_cast<ptrdiff_t>(offset),
                     content.bytes->begin() + static_cast<ptrdiff_t>(offset + length));
    Bytes out(length);
    FILE* file = std::fopen(content.path.c_str(), "rb");
    const bool ok =
        file && SeekFile(file, offset) && std::fread(out.data(), 1, length, file) == length;
    if (file) std::fclose(file);
    if (!ok) throw PackError("source file '" + content.path + "' cannot be read");
    return out;
}

// Compared a piece at a time, files included; the same file named twice is
// the same content.
bool SameContent(const Content& a, const Content& b) {
    if (a.size != b.size || a.sum != b.sum) return false;
    if (a.bytes && b.bytes) return *a.bytes == *b.bytes;
    if (!a.bytes && !b.bytes && a.path == b.path) return true;
    const size_t piece = 1 << 20;
    for (uint64_t at = 0; at < a.size; at += piece) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, a.size - at));
        if (ContentRange(a, at, n) != ContentRange(b, at, n)) return false;
    }
    return true;
}

// A source file's size and sum, read a piece at a time.
Content ScanSource(const FileRef& ref) {
    Content content;
    content.path = ref.path;
    try {
        content.size = ScanFile(ref.path, "source file", [&content](const uint8_t* data, size_t n) {
            content.sum = RotateSum(data, n, content.sum);
        });
    } catch (const PackError& error) { throw PackError(Where(ref.where) + error.what()); }
    return content;
}

// A stored copy of some content in the archive, and the first entry that named it.
struct Member {
    Content content;
    Compression compression;
    uint16_t firstVariant;
    int32_t firstIndex;
    Bytes stored;  // a patch's, until it is written
    uint64_t storedSize = 0;
    uint32_t archiveOffset = 0;
    bool prestored = false;   // a patch: `stored` is made by the delta encoder, not compressed
    bool downloaded = false;  // written as a part file, not into the archive
};

// A patch entry waiting for its source entry: the list place of the entry,
// whose file is the new version.
struct PendingPatch {
    size_t variant;
    size_t index;
    const FileSpec* spec;
};

class PackageAssembler {
  public:
    PackageAssembler(const Manifest& manifest, const BuildOptions& options)
        : manifest_(manifest), options_(options) {}

    // Every chunk is made, or for the file lists measured, before the slow part,
    // the compression of the files: a chunk the runtime would refuse is reported
    // at once. The file lists are made last, when the archive places are known
    // (they do not change a list's size). Returns the marker, the chunk stream
    // and the end record; the archive is left in `archive`.
    Bytes Build(ArchiveSpool& archive) {
        ConfigRecordInput config = manifest_.config;
        Bytes extension = LoadExtensionLibrary(config);
        if (!extension.empty())
            CheckChunkSize(extension.size(),
                           Where(manifest_.extensionLibrary.where) + "the extension library '" +
                               manifest_.extensionLibrary.path + "' with its check word");
        // Either processor's library is accepted here (a package may be built
        // without its stub); a file that is no library at all never is.
        if (!extension.empty() &&
            CheckExtensionImage(extension.data() + 4, static_cast<uint32_t>(extension.size() - 4),
                                kPeMachineI386) == kExtensionImageDamaged)
            throw PackError(Where(manifest_.extensionLibrary.where) + "the extension library '" +
                            manifest_.extensionLibrary.path +
                            "' is not a complete Windows library (DLL) for i686 or x86_64");
        Bytes extensionData;
        if (!manifest_.extensionData.empty()) {
            extensionData = ReadReferencedFile(manifest_.extensionData, "extension data");
            CheckChunkSize(extensionData.size(), Where(manifest_.extensionData.where) +
                                                     "the extension data '" +
                                                     manifest_.extensionData.path + "'");
        }
        Bytes uninstaller;
        if (!manifest_.uninstaller.empty()) {
            const Bytes program = ReadReferencedFile(manifest_.uninstaller, "uninstaller");
            CheckChunkSize(program.size(), Where(manifest_.uninstaller.where) +
                                               "the uninstaller '" + manifest_.uninstaller.path +
                                               "'");
            // The runtime refuses a package whose uninstaller is no program, so
            // such a setup program could never install: say so now.
            if (PeHeaderOffset(program.data(), static_cast<uint32_t>(program.size())) == 0)
                throw PackError(Where(manifest_.uninstaller.where) + "the uninstaller '" +
                                manifest_.uninstaller.path +
                                "' is not a Windows program (no MZ and PE header); name the "
                                "uninstaller's .exe itself");
            uninstaller = VendorUninstaller(program, manifest_);
            if (options_.signUninstaller) uninstaller = options_.signUninstaller(uninstaller);
            CheckChunkSize(uninstaller.size(), Where(manifest_.uninstaller.where) +
                                                   "the uninstaller '" +
                                                   manifest_.uninstaller.path + "'");
        }
        Bytes uninstallerTexts;
        if (!manifest_.uninstallerTexts.empty())
            uninstallerTexts =
                ReadReferencedFile(manifest_.uninstallerTexts, "uninstaller texts file");
        // kestrel-uninstall's texts, each ended by a zero, in their fixed order.
        for (const std::string& text : manifest_.uninstallerMessages) {
            const std::string encoded = Encode(text, "an uninstaller message");
            uninstallerTexts.insert(uninstallerTexts.end(), encoded.begin(), encoded.end());
            uninstallerTexts.push_back(0);
        }
        const bool hasTexts =
            !manifest_.uninstallerTexts.empty() || !manifest_.uninstallerMessages.empty();
        const WizardArt art = AddPages(config);
        EncodeConfigTexts(config);
        const Bytes configRecord = BuildConfigRecord(config);
        const std::string place = Where(SourcePos{manifest_.manifestPath, 0, 0});
        CheckChunkSize(configRecord.size(), place + "the configuration record");
        CheckChunkSize(art.pictureTable.size(), place + "the wizard's pictures together");
        CheckChunkSize(art.largePictureTable.size(),
                       place + "the larger copies of the wizard's pictures together");
        for (const Bytes& picture : art.backgrounds)
            CheckChunkSize(picture.size(), place + "a background picture");
        std::vector<Bytes> variantRecords;
        for (size_t v = 0; v < manifest_.variants.size(); ++v) {
            const VariantSpec& spec = manifest_.variants[v];
            VariantRecordInput record = spec.record;
            record.sections = VariantTexts(manifest_, spec);
            EncodeVariantTexts(record);
            variantRecords.push_back(BuildVariantRecord(record));
            CheckChunkSize(variantRecords.back().size(),
                           Where(spec.where) + "the text record of " + VariantName(v));
        }
        std::vector<std::vector<ListChunk>> changeLists;
        for (size_t v = 0; v < manifest_.variants.size(); ++v) {
            const VariantSpec& spec = manifest_.variants[v];
            changeLists.push_back(ChangeListChunks(spec.lists, manifest_.codePage,
                                                   Where(spec.where) + VariantName(v) + ", "));
            for (const ListChunk& list : changeLists.back())
                CheckChunkSize(list.body.size(),
                               Where(spec.where) + "a change list of " + VariantName(v));
        }
        std::vector<Bytes> uninstallData(manifest_.variants.size());
        for (size_t v = 0; v < manifest_.variants.size(); ++v) {
            const VariantSpec& spec = manifest_.variants[v];
            // What the uninstaller removes besides files, before the author's
            // own data for it.
            if (!manifest_.uninstaller.empty())
                uninstallData[v] = RemovalListSection(
                    spec, spec.record.productName, Where(spec.where) + VariantName(v) + ": ",
                    [this](const std::string& text) {
                        return Encode(text, "a removal list text");
                    });
            const FileRef& data = spec.uninstallData;
            if (data.empty()) continue;
            const Bytes section = UninstallSection(kSectionVariantUninstall,
                                                   ReadReferencedFile(data, "uninstall data file"));
            uninstallData[v].insert(uninstallData[v].end(), section.begin(), section.end());
            CheckChunkSize(uninstallData[v].size(), Where(data.where) + "the uninstall data '" +
                                                        data.path + "' with its section header");
        }
        for (size_t v = 0; v < manifest_.variants.size(); ++v)
            AddVariantEntries(v, hasTexts ? &uninstallerTexts : nullptr);
        for (const PendingPatch& patch : patches_) AddPatchMember(patch);
        CheckDownloadLocation(config.downloadUrl);
        for (size_t v = 0; v < manifest_.variants.size(); ++v)
            CheckChunkSize(FileListRecordSize(v), Where(manifest_.variants[v].where) +
                                                      "the file list of " + VariantName(v));
        std::vector<Bytes> uninstallDetails(manifest_.variants.size());
        for (size_t v = 0; v < manifest_.variants.size(); ++v)
            uninstallDetails[v] = UninstallDetailsFor(v, uninstaller.size());

        CompressAndPlace(archive);
        Bytes out;
        AppendMarker(out);
        // First, so that its digest covers every chunk after it (filled in
        // by SealPackage once the archive is complete).
        AppendDigestChunk(out, 1);
        AppendRecordChunk(out, kChunkConfig, configRecord);
        AppendArt(out, art);
        for (size_t v = 0; v < manifest_.variants.size(); ++v) {
            AppendRecordChunk(out, kChunkVariantTexts, variantRecords[v]);
            AppendRecordChunk(out, kChunkFileList, FileListRecord(v));
            for (const ListChunk& list : changeLists[v]) AppendRecordChunk(out, list.id, list.body);
            if (!uninstallData[v].empty())
                AppendRecordChunk(out, kChunkUninstallData, uninstallData[v]);
            if (!uninstallDetails[v].empty())
                AppendRecordChunk(out, kChunkUninstallDetails, uninstallDetails[v]);
        }
        if (!parts_.empty()) AppendRecordChunk(out, kChunkPartDigests, PartDigestTable());
        if (!uninstaller.empty()) AppendRecordChunk(out, kChunkUninstaller, uninstaller);
        if (!extension.empty()) AppendRecordChunk(out, kChunkExtensionImage, extension);
        if (!extensionData.empty()) AppendRecordChunk(out, kChunkExtensionData, extensionData);
        AppendEndRecordHeader(out, archive.Size());
        if (!parts_.empty()) {
            if (!options_.parts)
                throw PackError(manifest_.manifestPath +
                                ": files are to be downloaded, but no folder was given for "
                                "their part files");
            *options_.parts = std::move(parts_);
        }
        return out;
    }

  private:
    // Anything downloaded needs a location the runtime can fetch from.
    void CheckDownloadLocation(const std::string& url) const {
        bool any = false;
        for (const Member& m : members_) any = any || m.downloaded;
        if (!any) return;
        const std::string place = Where(SourcePos{manifest_.manifestPath, 0, 0});
        if (url.empty())
            throw PackError(place +
                            "files are to be downloaded, so [setup] needs 'download-url' "
                            "(an http://, https:// or file:// location ending where "
                            "the part number and \".bin\" follow)");
        std::string scheme;
        for (char c : url.substr(0, url.find("://") == std::string::npos ? 0 : url.find("://") + 3))
            scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http://" && scheme != "https://" && scheme != "file://")
            throw PackError(place + "'download-url' \"" + url +
                            "\" must start with http://, https:// or file://");
    }

    // u32 count, then per part its u32 number (archive offset) and SHA-256.
    Bytes PartDigestTable() const {
        Bytes table(4);
        WriteU32(table.data(), static_cast<uint32_t>(parts_.size()));
        for (const DownloadPart& part : parts_) {
            uint8_t number[4];
            WriteU32(number, part.archiveOffset);
            table.insert(table.end(), number, number + 4);
            const Sha256Digest digest = Sha256(part.data);
            table.insert(table.end(), digest.begin(), digest.end());
        }
        return table;
    }

    // The runtime refuses a larger chunk as damaged; better to say so here, naming it.
    static void CheckChunkSize(size_t size, const std::string& what) {
        if (size <= kMaxChunkBody) return;
        char mebibytes[32];
        std::snprintf(mebibytes, sizeof mebibytes, "%.1f", static_cast<double>(size) / kMebibyte);
        throw PackError(what + " is " + std::to_string(size) + " bytes (" + mebibytes +
                        " MiB); a package chunk may hold at most " +
                        std::to_string(kMaxChunkBody / kMebibyte) + " MiB (" +
                        std::to_string(kMaxChunkBody) + " bytes)");
    }

    // Variants as the author counts them: the first [[variant]] is variant 1.
    static std::string VariantName(size_t v) { return "variant " + std::to_string(v + 1); }

    // The size of the file list of variant `v`, known before the files are
    // compressed: where their data lies does not change it.
    size_t FileListRecordSize(size_t v) const {
        try {
            return FileListSize(lists_[v]);
        } catch (const std::invalid_argument& error) {
            throw PackError(Where(manifest_.variants[v].where) + error.what());
        }
    }

    // The file list of variant `v`, once the archive is laid out. Entries whose
    // content an earlier entry already stored name that entry; entries without
    // archive data name themselves.
    Bytes FileListRecord(size_t v) {
        std::vector<FileEntryInput>& list = lists_[v];
        for (size_t i = 0; i < list.size(); ++i) {
            FileEntryInput& r = list[i];
            r.dataVariant = static_cast<uint16_t>(v);
            r.dataIndex = static_cast<int32_t>(i);
            if (const int member = entryMembers_[v][i]; member >= 0) {
                const Member& m = members_[member];
                r.archiveOffset = m.archiveOffset;
                r.storedSize = static_cast<uint32_t>(m.storedSize);
                r.dataVariant = m.firstVariant;
                r.dataIndex = m.firstIndex;
            }
        }
        try {
            return BuildFileList(list);
        } catch (const std::invalid_argument& error) {
            throw PackError(Where(manifest_.variants[v].where) + error.what());
        }
    }

    std::string Encode(const std::string& text, const std::string& what) const {
        return EncodeText(text, manifest_.codePage,
                          Where(SourcePos{manifest_.manifestPath, 0, 0}) + what);
    }

    void EncodeConfigTexts(ConfigRecordInput& config) const {
        config.installedKey = Encode(config.installedKey, "the installed key");
        config.requiredFile = Encode(config.requiredFile, "the required file");
        config.downloadUrl = Encode(config.downloadUrl, "the download location");
    }

    void EncodeVariantTexts(VariantRecordInput& record) const {
        for (std::string* text :
             {&record.productName, &record.variantName, &record.defaultFolder, &record.folderRegKey,
              &record.folderRegValue, &record.folderIniFile, &record.folderIniSection,
              &record.folderIniKey})
            *text = Encode(*text, "the variant text");
        for (size_t section = 0; section < record.sections.size(); ++section)
            for (size_t index = 0; index < record.sections[section].size(); ++index)
                record.sections[section][index] =
                    Encode(record.sections[section][index], "message (" + std::to_string(section) +
                                                                ", " + std::to_string(index) + ")");
    }

    // The extension image with its check word in front; the key block comes from
    // the product name and the image, so it is stable from build to build.
    Bytes LoadExtensionLibrary(ConfigRecordInput& config) {
        if (manifest_.extensionLibrary.empty()) return {};
        Bytes image = ReadReferencedFile(manifest_.extensionLibrary, "extension library");
        const uint32_t imageSum = RotateSum(image.data(), image.size(), 0);
        const uint32_t nameSum = RotateSumString(manifest_.productName.c_str(), 0x4B455354u);
        for (size_t i = 0; i < config.extensionKey.size(); ++i) {
            uint32_t word = i < 5 ? imageSum : nameSum;
            config.extensionKey[i] = static_cast<uint8_t>((word >> (8 * (i % 4))) ^ (i * 0x3B));
        }
        Bytes body(4);
        WriteU32(body.data(), ExtensionCheckWord(static_cast<uint32_t>(image.size()),
                                                 config.extensionKey.data()));
        body.insert(body.end(), image.begin(), image.end());
        return body;
    }

    // Only for a variant that registers its uninstaller: the details go into
    // that registration.
    Bytes UninstallDetailsFor(size_t v, size_t uninstallerSize) const {
        const VariantSpec& spec = manifest_.variants[v];
        if (manifest_.uninstaller.empty() || !(spec.record.variantFlags & kRegisterUninstall) ||
            spec.record.productName.empty())
            return {};
        UninstallDetailsInput details;
        details.installedBytes = uninstallerSize;
        for (const FileEntryInput& entry : lists_[v]) details.installedBytes += entry.fileSize;
        details.version = Encode(manifest_.productVersion, "the product version");
        details.publisher = Encode(manifest_.publisher, "the publisher");
        details.icon = Encode(spec.displayIcon, "the display icon");
        details.helpLink = Encode(manifest_.helpLink, "the help link");
        details.aboutLink = Encode(manifest_.aboutLink, "the about link");
        details.comments = Encode(manifest_.comments, "the comments");
        details.noModify = manifest_.noModify;
        details.noRepair = manifest_.noRepair;
        return BuildUninstallDetails(details);
    }

    // `uninstallerTexts`: the body of the uninstaller's texts section, or null.
    void AddVariantEntries(size_t v, const Bytes* uninstallerTexts) {
        const VariantSpec& spec = manifest_.variants[v];
        lists_.emplace_back();
        entryMembers_.emplace_back();
        if (!manifest_.uninstaller.empty()) {
            FileEntryInput r;
            r.kind = kKindUninstaller;
            r.flags = kOsAll;
            r.folderKind = kInstallFolderKeep;
            r.strings[kRelativePath] = manifest_.uninstallerName;
            Content data;
            data.bytes = std::make_shared<const Bytes>(UninstallerTrailer(uninstallerTexts));
            data.size = data.bytes->size();
            data.sum = RotateSum(data.bytes->data(), data.bytes->size(), 0);
            r.fileSize = static_cast<uint32_t>(data.size);
            r.fileSum = data.sum;
            AddEntry(v, std::move(r), MemberFor(data, Compression::kZlib, v));
        }
        for (const FileSpec& file : spec.files) {
            FileEntryInput r;
            int member = -1;
            r.iconIndex = file.iconIndex;
            r.flags = file.flags;
            r.moreFlags = file.moreFlags;
            r.folderKind = file.folderKind;
            r.strings = file.strings;
            const bool hasData =
                (file.flags & (kLogOnly | kStayInSetupFolder | kCopyFromSetupFolder)) == 0;
            if (!file.source.empty()) {
                const Content content = ScanSource(file.source);
                if (hasData && manifest_.downloadAbove && content.size > manifest_.downloadAbove)
                    r.flags |= kDownloaded;
                r.fileSize = static_cast<uint32_t>(content.size);
                r.fileSum = content.sum;
                if (r.flags & kHasVersionBlock)
                    r.version = ReadPeVersion(ReadReferencedFile(file.source, "source file"));
                if ((r.flags & kHasFileTimes) && !ReadFileTimes(file.source.path, &r.times))
                    throw PackError(Where(file.source.where) + "cannot read the times of '" +
                                    file.source.path + "'");
                if ((r.flags & kHasFileTimes) && options_.latestFileTime)
                    ClampFileTimes(&r.times, *options_.latestFileTime);
                if (file.patchFrom) {
                    r.kind = kKindPatch;
                    patches_.push_back(PendingPatch{v, lists_[v].size(), &file});
                } else if (hasData) {
                    member = MemberFor(content, file.compression, v, (r.flags & kDownloaded) != 0);
                }
            } else {
                // Nothing to take times from; the runtime then leaves the times alone.
                r.flags &= ~static_cast<uint32_t>(kHasFileTimes);
            }
            AddEntry(v, std::move(r), member);
        }
    }

    // `member`: the archive member holding the entry's data, -1 for none.
    void AddEntry(size_t v, FileEntryInput&& record, int member) {
        for (std::string& text : record.strings) text = Encode(text, "the file entry text");
        lists_[v].push_back(std::move(record));
        entryMembers_[v].push_back(member);
    }

    // The member holding `content`: an earlier one with the same bytes, or a new one.
    // A downloaded entry shares only with another downloaded one: an entry
    // from the archive must not start to depend on a download, nor the reverse.
    int MemberFor(const Content& content, Compression compression, size_t v,
                  bool downloaded = false) {
        auto key = std::make_pair(content.size, content.sum);
        for (auto [at, end] = byContent_.equal_range(key); at != end; ++at)
            if (members_[at->second].downloaded == downloaded &&
                SameContent(members_[at->second].content, content))
                return at->second;
        Member m;
        m.downloaded = downloaded;
        m.content = content;
        m.compression = compression;
        m.firstVariant = static_cast<uint16_t>(v);
        m.firstIndex = static_cast<int32_t>(lists_[v].size());
        members_.push_back(std::move(m));
        int id = static_cast<int>(members_.size() - 1);
        byContent_.emplace(key, id);
        return id;
    }

    // The list index of file `file` of variant `v` (the uninstaller entry comes first).
    size_t ListIndex(size_t file) const { return file + (manifest_.uninstaller.empty() ? 0 : 1); }

    // The entry a patch names: found by variant name and destination, not a
    // patch itself, and holding data of its own, or else copied from beside
    // the setup program. The installer takes such a copy under the patch's
    // own destination, and builds on it what was computed from the entry's
    // source, so both must be given and agree.
    std::pair<size_t, size_t> PatchSource(const FileSpec& patch) const {
        const PatchFrom& from = *patch.patchFrom;
        const std::string place = Where(from.where) + "'patch-from' ";
        std::vector<size_t> variants;
        for (size_t v = 0; v < manifest_.variants.size(); ++v)
            if (manifest_.variants[v].record.variantName == from.variant) variants.push_back(v);
        if (variants.size() != 1)
            throw PackError(place +
                            (variants.empty() ? "names no variant called \""
                                              : "is ambiguous: several variants are called \"") +
                            from.variant + "\"");
        const VariantSpec& variant = manifest_.variants[variants[0]];
        auto same = [](const std::string& a, const std::string& b) {
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                       return std::tolower(static_cast<unsigned char>(x)) ==
                              std::tolower(static_cast<unsigned char>(y));
                   });
        };
        for (size_t i = 0; i < variant.files.size(); ++i) {
            const FileSpec& file = variant.files[i];
            if (!same(file.strings[kRelativePath], from.destination)) continue;
            if (file.patchFrom)
                throw PackError(place + "names \"" + from.destination + "\" of " +
                                VariantName(variants[0]) +
                                ", which is a patch itself; a patch must start from a stored file");
            const std::string named =
                place + "names \"" + from.destination + "\" of " + VariantName(variants[0]);
            if (file.flags & (kLogOnly | kStayInSetupFolder))
                throw PackError(named + ", which has no data in the archive to start from");
            if (file.flags & kCopyFromSetupFolder) {
                if (file.source.empty())
                    throw PackError(named +
                                    ", which is copied from beside the setup program: give it a "
                                    "'source' holding the file that will lie there, for the "
                                    "patch to be computed from");
                if (!same(file.strings[kRelativePath], patch.strings[kRelativePath]))
                    throw PackError(named +
                                    ", which is copied from beside the setup program: the "
                                    "installer takes that copy under the patch's own "
                                    "destination, so the two destinations must be the same");
            } else if (file.source.empty()) {
                throw PackError(named + ", which has no data in the archive to start from");
            }
            return {variants[0], ListIndex(i)};
        }
        throw PackError(place + "names no file with destination \"" + from.destination + "\" in " +
                        VariantName(variants[0]) + " (\"" + from.variant + "\")");
    }

    // Builds a patch from its source entry's file to the new file; its member
    // names the source entry, which is what the runtime starts from.
    void AddPatchMember(const PendingPatch& patch) {
        const auto [sourceVariant, sourceIndex] = PatchSource(*patch.spec);
        const size_t files = sourceIndex - ListIndex(0);
        const FileSpec& source = manifest_.variants[sourceVariant].files[files];
        Member m;
        m.prestored = true;
        m.downloaded = (lists_[patch.variant][patch.index].flags & kDownloaded) != 0;
        m.stored = BuildPatchData(ReadReferencedFile(source.source, "source file"),
                                  ReadReferencedFile(patch.spec->source, "source file"));
        m.firstVariant = static_cast<uint16_t>(sourceVariant);
        m.firstIndex = static_cast<int32_t>(sourceIndex);
        members_.push_back(std::move(m));
        entryMembers_[patch.variant][patch.index] = static_cast<int>(members_.size() - 1);
    }

    // The members go into `archive` in archive order, the downloaded ones
    // after the others: parts are numbered on from the end of the archive, so
    // each number is unique and no part is mistaken for archive data. The
    // parts are then taken out, leaving the archive.
    void CompressAndPlace(ArchiveSpool& archive) {
        std::vector<CompressionJob> jobs;
        std::vector<size_t> order;
        for (bool downloaded : {false, true}) {
            for (size_t i = 0; i < members_.size(); ++i) {
                const Member& m = members_[i];
                if (m.downloaded != downloaded) continue;
                CompressionJob job{m.prestored ? &m.stored : m.content.bytes.get(), m.compression};
                job.path = m.content.path;
                job.size = m.content.size;
                job.stored = m.prestored;
                jobs.push_back(std::move(job));
                order.push_back(i);
            }
        }
        CompressionSettings settings;
        settings.threads = options_.threads;
        if (options_.blockSize) settings.blockSize = settings.wholeLimit = options_.blockSize;
        std::vector<uint64_t> sizes;
        CompressMembersInto(jobs, settings, archive, sizes, options_.progress);
        uint64_t offset = 0, archiveLength = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            Member& m = members_[order[k]];
            if (offset + sizes[k] > 0xFFFFFFFFull)
                throw PackError(manifest_.manifestPath +
                                ": the compressed files exceed the 4 GiB a package can address");
            m.archiveOffset = static_cast<uint32_t>(offset);
            m.storedSize = sizes[k];
            m.stored = Bytes();
            if (m.downloaded)
                parts_.push_back(DownloadPart{m.archiveOffset,
                                              archive.Read(offset, static_cast<size_t>(sizes[k]))});
            else
                archiveLength = offset + sizes[k];
            offset += sizes[k];
        }
        archive.Truncate(archiveLength);
    }

    // Every page type some variant shows gets its record.
    WizardArt AddPages(ConfigRecordInput& config) const {
        std::vector<uint8_t> types;
        for (const VariantSpec& v : manifest_.variants)
            for (uint8_t type : v.record.pageSequence)
                if (std::find(types.begin(), types.end(), type) == types.end())
                    types.push_back(type);
        return BuildWizardLook(manifest_, types, config);
    }

    void AppendArt(Bytes& out, const WizardArt& art) const {
        if (!art.pictureTable.empty()) AppendRecordChunk(out, kChunkPictureTable, art.pictureTable);
        if (!art.largePictureTable.empty())
            AppendRecordChunk(out, kChunkLargePictureTable, art.largePictureTable);
        if (!art.screens.empty()) {
            Bytes table(4 + 8 * art.screens.size());
            WriteU32(table.data(), static_cast<uint32_t>(art.screens.size()));
            for (size_t i = 0; i < art.screens.size(); ++i) {
                WriteU32(&table[4 + 8 * i], static_cast<uint32_t>(art.screens[i].first));
                WriteU32(&table[8 + 8 * i], static_cast<uint32_t>(art.screens[i].second));
            }
            AppendRecordChunk(out, kChunkScreenSizes, table);
        }
        for (const Bytes& picture : art.backgrounds)
            AppendRecordChunk(out, kChunkBackgroundPicture, picture);
        if (!art.title.empty()) {
            const std::string title = Encode(art.title, "the background title");
            Bytes text(title.begin(), title.end());
            text.push_back(0);
            AppendRecordChunk(out, kChunkTitleText, text);
            AppendRecordChunk(out, kChunkTitleStyle, art.titleStyle);
        }
    }

    void AppendRecordChunk(Bytes& out, uint16_t id, const Bytes& data) const {
        Method method = data.size() < kTinyChunk ? Method::kStored : manifest_.chunkCompression;
        if (method != Method::kStored) {
            Bytes body = ChunkBody(method, data);
            if (body.size() < data.size()) {
                AppendChunk(out, id, kChunkFlagCompressed, body);
                return;
            }
        }
        AppendChunk(out, id, 0, data);
    }

    const Manifest& manifest_;
    const BuildOptions& options_;
    std::vector<std::vector<FileEntryInput>> lists_;  // by variant
    std::vector<std::vector<int>> entryMembers_;      // the member of each entry, -1 for none
    std::vector<Member> members_;
    std::multimap<std::pair<uint64_t, uint32_t>, int> byContent_;
    std::vector<PendingPatch> patches_;
    std::vector<DownloadPart> parts_;  // in the order of their numbers
};

}  // namespace

Bytes UninstallSection(uint16_t tag, const Bytes& body) {
    Bytes sections;
    AppendChunk(sections, tag, 0, body);
    return sections;
}

Bytes UninstallerTrailer(const Bytes* texts) {
    Bytes trailer;
    if (texts) trailer = UninstallSection(kSectionUninstallTexts, *texts);
    AppendChunk(trailer, kChunkEnd, 0, {});
    return trailer;
}

MessageSections VariantTexts(const Manifest& manifest, const VariantSpec& variant) {
    MessageSections sections = DefaultTexts(manifest.productName, manifest.productVersion);
    auto set = [&sections](uint32_t section, uint32_t index, const std::string& text) {
        auto& texts = sections[section];
        if (texts.size() <= index) texts.resize(index + 1);
        texts[index] = text;
    };
    if (!variant.informationFile.empty())
        set(1, 2, TextFile(variant.informationFile, "information file", manifest.codePage));
    if (!variant.licenceFile.empty())
        set(2, 3, TextFile(variant.licenceFile, "licence file", manifest.codePage));
    for (const MessageOverride& m : variant.messages) set(m.section, m.index, m.text);
    return sections;
}

Bytes BuildPackage(const Manifest& manifest, const BuildOptions& options) {
    ArchiveSpool archive;
    Bytes package = PackageAssembler(manifest, options).Build(archive);
    SealPackage(package, archive);
    package.insert(package.end(), archive.Memory().begin(), archive.Memory().end());
    return package;
}

SpooledPackage BuildSpooledPackage(const Manifest& manifest, const BuildOptions& options,
                                   const std::string& outputPath) {
    SpooledPackage package;
    package.archive = std::make_unique<ArchiveSpool>(outputPath);
    package.chunks = PackageAssembler(manifest, options).Build(*package.archive);
    SealPackage(package.chunks, *package.archive);
    return package;
}

void WriteSpooledPackage(const std::string& path, const Bytes& prefix, SpooledPackage& package) {
    AtomicOutputFile out(path);
    out.Write(prefix);
    out.Write(package.chunks);
    if (!package.archive->CopyTo(out.Stream(), package.archive->Size())) out.FailWriting(errno);
    out.Commit();
}

Bytes SpooledPackageBytes(SpooledPackage& package) {
    Bytes bytes = package.chunks;
    const Bytes archive = package.archive->Read(0, static_cast<size_t>(package.archive->Size()));
    bytes.insert(bytes.end(), archive.begin(), archive.end());
    return bytes;
}

}  // namespace kpack
