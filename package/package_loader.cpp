#include "package/package_loader.h"

#include <string.h>

#include "base/byte_order.h"
#include "base/memory.h"
#include "base/paths.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "package/archive_stream.h"
#include "package/change_list_checks.h"
#include "package/chunk_reader.h"
#include "package/chunk_walk.h"
#include "package/file_list.h"
#include "package/package_digest.h"
#include "package/list_scramble.h"
#include "package/part_digests.h"
#include "package/path_variable_names.h"
#include "package/picture_choice.h"
#include "package/extension_check.h"
#include "package/program_image.h"
#include "package/section_stream.h"
#include "package/setup_package.h"
#include "package/uninstall_details.h"
#include "package/variant_texts.h"

namespace {

struct LoadWalk {
    PackageFile file;
    uint32_t fileSize;
    int variant;  // index of the last variant text record, -1 before one
    int32_t pictureCountdown;
    // Why the package was refused, for the message: a reason, and the
    // relative path of the entry it concerns (or null).
    const char* refusal;
    const char* refusedName;
    int preparedVariants;  // variants whose text record is read and checked
    uint32_t bodyAt;       // file offset of the body of the chunk in hand
    bool firstChunk;       // the chunk in hand is the first of the stream
};

void FreeKept(Block* block) {
    FreeBlock(block->data);
    block->data = nullptr;
    block->length = 0;
}

// Reads a chunk body into `block`, replacing what an earlier chunk of the same
// id left there.
bool Keep(LoadWalk& walk, const ChunkHeader& header, Block* block) {
    FreeKept(block);
    const int result =
        ReadChunkBody(walk.file, header, walk.fileSize, &block->data, &block->length);
    if (result == kChunkTooLarge) walk.refusal = "a part of the package is larger than 64 MiB";
    return result == kChunkOk;
}

Block* VariantBlock(VariantSlot& slot, uint16_t id) {
    switch (id) {
    case kChunkFileList: return &slot.fileList;
    case kChunkIniList: return &slot.iniList;
    case kChunkRegistryList: return &slot.registryList;
    case kChunkFileEditList: return &slot.fileEditList;
    case kChunkUninstallDetails: return &slot.uninstallDetails;
    default: return &slot.uninstallData;
    }
}

// The variant's default folder as its record names it ("#parent#" has nothing
// to name the parent of yet). The engine looks in the registry and INI files
// the record names once the package is loaded (ComputeDefaultFolders).
void TakeFolderAsWritten(const uint8_t* record) {
    const char* folder = VariantString(record, variant_layout::defaultFolder);
    char* out = g_runState.installFolder;
    out[0] = 0;
    if (folder && strcmp(folder, kParentFolderText) != 0) CopyPath(out, folder);
}

bool LoadVariantTexts(LoadWalk& walk, const ChunkHeader& header) {
    if (walk.variant + 1 >= static_cast<int>(kMaxVariants)) return false;
    VariantSlot& slot = g_package.variants[++walk.variant];
    if (!Keep(walk, header, &slot.texts)) return false;
    const uint8_t* record = slot.texts.data;
    if (!PrepareVariantTexts(record, slot.texts.length) ||
        !ResolveSectionOffsets(record, slot.texts.length))
        return false;
    // Its messages can tell about a refusal from here on.
    walk.preparedVariants = walk.variant + 1;
    // Checked while loading, so that the default folder is never looked up
    // in places that a refused record names.
    walk.refusal = FolderSourcesProblem(record);
    if (walk.refusal) return false;
    slot.folder = static_cast<char*>(AllocateBlock(kPathCapacity));
    if (!slot.folder) return false;
    TakeFolderAsWritten(record);
    memcpy(slot.folder, g_runState.installFolder, kPathCapacity);
    return true;
}

// Checks a change list in its unscrambled form. A sound list goes back into
// its stored form; a refused one stays readable, since the refusal names a
// text inside it.
bool CheckChangeList(LoadWalk& walk, uint16_t id, Block* list) {
    const uint8_t start = ChangeListScrambleStart(id);
    UnscrambleList(list->data, list->length, start);
    walk.refusal = ChangeListProblem(id, list->data, list->length, &walk.refusedName);
    if (walk.refusal) return false;
    UnscrambleList(list->data, list->length, start);
    return true;
}

// The uninstaller is written out as a program and started as one: whatever
// its chunk's flags made of it must be a Windows program image. An empty one
// (a frame of no bytes) is no uninstaller, as a chunk of size 0 is.
bool LoadUninstaller(LoadWalk& walk, const ChunkHeader& header) {
    Block& program = g_package.uninstaller;
    if (!Keep(walk, header, &program)) return false;
    if (!program.length || PeHeaderOffset(program.data, program.length)) return true;
    walk.refusal = kUninstallerNotAProgram;
    return false;
}

bool LoadExtensionImage(LoadWalk& walk, const ChunkHeader& header) {
    if (!Keep(walk, header, &g_package.extensionBlock)) return false;
    Block& body = g_package.extensionBlock;
    // The check word needs the key block of the configuration record; without
    // that record no image can be trusted.
    bool trusted = body.length >= 4 && g_package.config.record &&
                   ReadU32(body.data) ==
                       ExtensionCheckWord(body.length - 4, ConfigExtensionKey(g_package.config));
    if (!trusted) {
        FreeKept(&body);
        return true;
    }
    g_package.extensionImage = body.data + 4;
    g_package.extensionImageLength = body.length - 4;
    return true;
}

// Handles one chunk; false ends the load with failure.
bool HandleChunk(LoadWalk& walk, const ChunkHeader& header) {
    const bool continuation = g_runState.continuation != 0;
    switch (header.id) {
    case kChunkConfig: {
        // A second configuration replaces the first; the old record is freed by
        // Keep, so the view must follow the block even when the read fails.
        Block config = {g_package.config.record, g_package.config.length};
        bool read = Keep(walk, header, &config);
        g_package.config.record = config.data;
        g_package.config.length = config.length;
        return read && PrepareConfig(&g_package.config, g_runState.forceWizard, &g_runState.silent);
    }
    case kChunkPictureTable: return continuation || Keep(walk, header, &g_package.pictureTable);
    case kChunkLargePictureTable:
        return continuation || Keep(walk, header, &g_package.largePictureTable);
    case kChunkTitleText:
        if (!Keep(walk, header, &g_package.titleText)) return false;
        // The title is drawn as a string: make sure it ends inside its block.
        return g_package.titleText.length > 0 &&
               memchr(g_package.titleText.data, 0, g_package.titleText.length) != nullptr;
    case kChunkTitleStyle: return Keep(walk, header, &g_package.titleStyle);
    case kChunkUninstaller: return LoadUninstaller(walk, header);
    case kChunkExtensionData: return Keep(walk, header, &g_package.extensionData);
    case kChunkPartDigests:
        if (!Keep(walk, header, &g_package.partDigests)) return false;
        if (PartDigestsValid(g_package.partDigests.data, g_package.partDigests.length)) return true;
        walk.refusal = "the digests of the downloaded parts are damaged";
        return false;
    case kChunkPackageDigest:
        // Only the first chunk can cover every other; one anywhere else is
        // no digest this runtime could check.
        if (!walk.firstChunk || !Keep(walk, header, &g_package.packageDigest) ||
            header.flags != 0 ||
            !DigestFileCount(g_package.packageDigest.data, g_package.packageDigest.length)) {
            // Kept only when it can be trusted: a refused digest says nothing
            // about the rest of the package.
            FreeKept(&g_package.packageDigest);
            walk.refusal = "the digest of the package is damaged";
            return false;
        }
        g_package.digestStart = walk.bodyAt + header.size;
        return true;
    case kChunkBackgroundPicture:
        if (continuation) return true;
        if (walk.pictureCountdown != 0) {
            --walk.pictureCountdown;
            return true;
        }
        walk.pictureCountdown = -1;
        return Keep(walk, header, &g_package.backgroundPicture);
    case kChunkExtensionImage:
        if (continuation || g_package.extensionImage) return true;
        return LoadExtensionImage(walk, header);
    case kChunkFileList:
    case kChunkIniList:
    case kChunkRegistryList:
    case kChunkFileEditList:
    case kChunkUninstallDetails:
    case kChunkUninstallData: {
        // A per-variant chunk belongs to the last text record; one that comes
        // before any has no variant and marks the package as damaged.
        if (walk.variant < 0) return false;
        Block* block = VariantBlock(g_package.variants[walk.variant], header.id);
        if (!Keep(walk, header, block)) return false;
        if (header.id == kChunkUninstallData) {
            // Copied unchanged into the uninstall log, where a broken section
            // would make the uninstaller misread everything after it.
            if (IsSectionStream(block->data, block->length)) return true;
            walk.refusal = "the uninstall data of a variant is damaged";
            return false;
        }
        if (header.id == kChunkUninstallDetails) {
            UninstallDetails details;
            if (ReadUninstallDetails(block->data, block->length, &details)) return true;
            walk.refusal = "the uninstall details of a variant are damaged";
            return false;
        }
        if (header.id != kChunkFileList) return CheckChangeList(walk, header.id, block);
        walk.refusal = FileListProblem(block->data, block->length, &walk.refusedName);
        return walk.refusal == nullptr;
    }
    case kChunkPagePreview: {
        uint8_t raw[4];
        if (header.size < 4 || !ReadPackageFile(walk.file, raw, 4)) return false;
        g_runState.preview = true;
        g_package.previewPageType = ReadU16(raw);
        g_package.initialVariant = ReadU16(raw + 2);
        g_package.complete = true;
        return true;
    }
    case kChunkVariantTexts: return LoadVariantTexts(walk, header);
    case kChunkScreenSizes: {
        if (continuation) return true;
        Block table = {};
        if (!Keep(walk, header, &table)) return false;
        walk.pictureCountdown = ChooseBackgroundPicture(
            table.data, table.length, g_runState.screenWidth, g_runState.screenHeight);
        FreeKept(&table);
        return true;
    }
    default: return true;
    }
}

// What entries need from other chunks, known only once every chunk is read:
// an entry of the uninstaller kind needs the uninstaller program.
bool NeedsMet(LoadWalk& walk) {
    if (g_package.uninstaller.length) return true;
    for (int v = 0; v <= walk.variant; ++v) {
        const Block& list = g_package.variants[v].fileList;
        if (const FileEntry* e = FirstEntryOfKind(list.data, list.length, kKindUninstaller)) {
            walk.refusal = kNoUninstallerProgram;
            walk.refusedName = EntryString(e, kRelativePath);
            return false;
        }
    }
    return true;
}

bool WalkChunks(LoadWalk& walk) {
    ChunkWalk chunks;
    if (!StartChunkWalk(&chunks, walk.file)) return false;
    uint32_t body = 0;
    for (walk.firstChunk = true;; walk.firstChunk = false) {
        ChunkHeader header;
        const ChunkStep step = NextChunk(&chunks, &header, &body);
        if (step == kStepEnd) break;
        if (step != kStepChunk) return false;
        if (IsPassedOver(header)) continue;
        walk.bodyAt = body;
        if (!HandleChunk(walk, header)) return false;
    }
    uint8_t raw[4];
    if (!ReadPackageFile(walk.file, raw, 4)) return false;
    const uint32_t base = body;
    const uint32_t archiveLength = ReadU32(raw);
    g_archive.archiveBase = base;
    g_archive.archiveBytesInFile = archiveLength;
    g_archive.volumeRemaining = archiveLength;
    g_archive.volumeBase = 0;
    const uint64_t archiveStart = static_cast<uint64_t>(base) + 4;
    if (g_runState.continuation != 0)
        g_package.complete = walk.fileSize == archiveStart;
    else if (walk.fileSize >= archiveStart + archiveLength)
        g_package.complete = true;
    return NeedsMet(walk);
}

// A package that reads well but asks for something the runtime must not do
// says why, in the words of its own invalid-data message followed by the
// reason, unless the run is unattended or no text has been read yet.
void ShowRefusal(const LoadWalk& walk) {
    if (g_runState.silent || walk.preparedVariants == 0) return;
    SelectVariant(0);
    const char* invalid = LookupMessage(kMsgInvalidData);
    const char* name = walk.refusedName ? walk.refusedName : "";
    char* text = static_cast<char*>(
        AllocateBlock(strlen(invalid) + strlen(name) + strlen(walk.refusal) + 8));
    if (!text) return;
    strcpy(text, invalid);
    strcat(text, "\n\n");
    if (*name) {
        strcat(text, name);
        strcat(text, ": ");
    }
    strcat(text, walk.refusal);
    InformUser(text, true);
    FreeBlock(text);
}

// Whatever stopped the load, a package that no longer matches its digest was
// damaged or cut on its way to the user: that is what the run reports, not
// whichever record or byte the damage happened to break. Only a digest read
// whole can say so; without one the load's own reason stands.
bool FoundDamaged(const LoadWalk& walk) {
    if (!g_package.packageDigest.length) return false;
    const DigestCheck check = CheckFileDigest(
        walk.file, g_package.digestStart, DigestOfFile(g_package.packageDigest.data, 0), nullptr);
    if (check != kDigestDiffers && check != kDigestShort) return false;
    g_package.damage = check;
    return true;
}

}  // namespace

bool LoadSetupPackage() {
    RunState& run = g_runState;
    memcpy(run.volumePath, run.packagePath, kPathCapacity);
    OwnedPackageFile file(OpenPackageFile(run.packagePath));
    return file.Get() && LoadSetupPackageFrom(file.Get());
}

bool LoadSetupPackageFrom(PackageFile file) {
    RunState& run = g_runState;
    g_package.previewPageType = kNoPreviewPage;
    g_package.complete = false;
    g_package.initialVariant = 0;
    LoadWalk walk = {file, PackageFileSize(file), -1, -1, nullptr, nullptr, 0, 0, true};
    bool walked = WalkChunks(walk);
    g_package.variantCount = walk.variant + 1;
    g_package.refusal[0] = 0;
    g_package.damage = kDigestMatches;
    const bool usable = walked && g_package.config.record && g_package.variantCount != 0 &&
                        g_package.initialVariant < g_package.variantCount;
    if (usable && g_package.complete) {
        SelectVariant(g_package.initialVariant);
        return true;
    }
    if (FoundDamaged(walk)) {
        // Its texts, for the caller's message, when the walk got that far.
        if (walk.preparedVariants) SelectVariant(usable ? g_package.initialVariant : 0);
        return false;
    }
    if (!walked && walk.refusal) {
        if (walk.refusedName) {
            strncat(g_package.refusal, walk.refusedName, kPathCapacity - 3);
            strcat(g_package.refusal, ": ");
        }
        strncat(g_package.refusal, walk.refusal, kPathCapacity - 1 - strlen(g_package.refusal));
        ShowRefusal(walk);
        return false;
    }
    // The runtime cannot run without a configuration or a variant to select.
    if (!usable) return false;
    SelectVariant(g_package.initialVariant);
    // Cut short: the download or the copy broke off, which the package's
    // damaged-setup text says; a package without it says "invalid data".
    const char* text = LookupMessage({kSectionGeneral, kErrorPackageDamaged});
    if (!*text) text = LookupMessage(kMsgInvalidData);
    if (*text && !run.silent) InformUser(text, true);
    return false;
}

void ReleasePackage() {
    SetupPackage& p = g_package;
    FreeKept(&p.extensionData);
    FreeKept(&p.extensionBlock);
    p.extensionImage = nullptr;
    p.extensionImageLength = 0;
    FreeKept(&p.pictureTable);
    FreeKept(&p.largePictureTable);
    FreeKept(&p.backgroundPicture);
    FreeKept(&p.uninstaller);
    FreeKept(&p.titleStyle);
    FreeKept(&p.partDigests);
    FreeKept(&p.packageDigest);
    p.digestStart = 0;
    p.damage = kDigestMatches;
    FreeKept(&p.titleText);
    FreeBlock(p.config.record);
    p.config.record = nullptr;
    p.config.length = 0;
    for (int i = 0; i < static_cast<int>(kMaxVariants); ++i) {
        VariantSlot& slot = p.variants[i];
        FreeKept(&slot.iniList);
        FreeKept(&slot.registryList);
        FreeKept(&slot.fileEditList);
        FreeKept(&slot.fileList);
        FreeKept(&slot.texts);
        FreeBlock(slot.folder);
        slot.folder = nullptr;
        FreeKept(&slot.uninstallData);
        FreeKept(&slot.uninstallDetails);
    }
    p.variantCount = 0;
    p.entryCount = 0;
    p.firstEntry = nullptr;
    p.currentTexts = nullptr;
}
