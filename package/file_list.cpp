#include "package/file_list.h"

#include <string.h>

#include "package/record_checks.h"
#include "package/relative_path.h"
#include "package/setup_package.h"

using namespace entry_layout;

namespace {
uint32_t StringsStart(const FileEntry* e) {
    uint32_t at = fixedSize;
    uint32_t flags = EntryFlags(e);
    if (flags & kHasVersionBlock) at += versionBlockSize;
    if (flags & kHasFileTimes) at += fileTimesSize;
    return at;
}

uint32_t StringCountOf(const FileEntry* e) {
    return EntryFolderKind(e) == kCustomFolderKind ? stringCount : stringCount - 1;
}
}  // namespace

const uint8_t* EntryVersionBlock(const FileEntry* e) {
    return (EntryFlags(e) & kHasVersionBlock) ? e + fixedSize : nullptr;
}

const uint8_t* EntryFileTimes(const FileEntry* e) {
    if (!(EntryFlags(e) & kHasFileTimes)) return nullptr;
    return e + fixedSize + ((EntryFlags(e) & kHasVersionBlock) ? uint32_t{versionBlockSize} : 0u);
}

FileEntry* NextEntry(FileEntry* e) { return e + EntryRecordSize(e); }

const char* EntryString(const FileEntry* e, uint32_t n) {
    const char* s = reinterpret_cast<const char*>(e + StringsStart(e));
    for (uint32_t i = 0; i < n; ++i) s += strlen(s) + 1;
    return s;
}

FileEntry* EntryAt(int variant, uint32_t index) {
    if (variant < 0 || variant >= g_package.variantCount) return nullptr;
    const Block& list = g_package.variants[variant].fileList;
    if (!list.data || list.length < 4 || index >= ReadU32(list.data)) return nullptr;
    FileEntry* e = list.data + 4;
    for (uint32_t i = 0; i < index; ++i) e = NextEntry(e);
    return e;
}

namespace {
// What the runtime must be able to act on, beyond the record's framing: a
// kind and a folder kind it knows, and a path that stays inside its folder.
const char* EntryProblem(const FileEntry* e) {
    const uint16_t kind = EntryKindStatus(e);
    if (kind != kKindFile && kind != kKindPatch && kind != kKindUninstaller)
        return "its entry kind is unknown";
    if (EntryFolderKind(e) > kLastFolderKind) return "its folder kind is unknown";
    return RelativePathProblem(EntryString(e, kRelativePath));
}

// A record whose flags announce a version block it lacks reads the start of
// its strings as that block: the block's reserved bytes, always 0 as written,
// are then text.
bool IsVersionBlockSound(const FileEntry* e) {
    const uint8_t* block = EntryVersionBlock(e);
    if (!block) return true;
    for (uint32_t i = versionReservedAt; i < versionReservedAt + versionReservedSize; ++i)
        if (block[i]) return false;
    return true;
}
}  // namespace

const char kNoUninstallerProgram[] =
    "an entry of the uninstaller kind, in a package without an uninstaller program";

const char* FileListProblem(const uint8_t* list, uint32_t length, const char** entryName) {
    *entryName = nullptr;
    static const char kDamaged[] = "the file list is damaged";
    if (length < 4) return kDamaged;
    uint32_t count = ReadU32(list);
    uint32_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (length - at < fixedSize) return kDamaged;
        const FileEntry* e = list + at;
        uint32_t size = EntryRecordSize(e);
        if (size < fixedSize || size > length - at) return kDamaged;
        uint32_t strings = StringsStart(e);
        if (strings > size) return kDamaged;
        // Strings are checked within the record itself, so none can run into
        // the next, and the record ends with its last one: a record whose
        // flags disagree with its blocks reads its strings from the wrong place.
        if (StringsEnd(e, size, strings, StringCountOf(e)) != size || !IsVersionBlockSound(e))
            return kDamaged;
        if (const char* problem = EntryProblem(e)) {
            *entryName = EntryString(e, kRelativePath);
            return problem;
        }
        at += size;
    }
    return at == length ? nullptr : kDamaged;
}

const FileEntry* FirstEntryOfKind(const uint8_t* list, uint32_t length, uint16_t kind) {
    if (!list || length < 4) return nullptr;
    const FileEntry* e = list + 4;
    for (uint32_t i = ReadU32(list); i > 0; --i, e += EntryRecordSize(e))
        if (EntryKindStatus(e) == kind) return e;
    return nullptr;
}
