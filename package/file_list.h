// The file list of a variant (chunk 0x143A): u32 count, then variable-length
// FileEntry records back to back. Entries are used in place and modified in
// place during an installation (status, flags).
#pragma once
#include <stdint.h>

#include "base/byte_order.h"
#include "package/record_layout.h"

typedef uint8_t FileEntry;  // a record inside a loaded file list

inline uint16_t EntryRecordSize(const FileEntry* e) {
    return ReadU16(e + entry_layout::recordSize);
}
inline uint16_t EntryKindStatus(const FileEntry* e) {
    return ReadU16(e + entry_layout::kindStatus);
}
inline void SetEntryStatus(FileEntry* e, uint16_t status) {
    WriteU16(e + entry_layout::kindStatus, status);
}
inline uint16_t EntryIconIndex(const FileEntry* e) { return ReadU16(e + entry_layout::iconIndex); }
inline uint32_t EntryArchiveOffset(const FileEntry* e) {
    return ReadU32(e + entry_layout::archiveOffset);
}
inline uint32_t EntryStoredSize(const FileEntry* e) {
    return ReadU32(e + entry_layout::storedSize);
}
inline uint32_t EntryFileSize(const FileEntry* e) { return ReadU32(e + entry_layout::fileSize); }
inline uint32_t EntryFileSum(const FileEntry* e) { return ReadU32(e + entry_layout::fileSum); }
inline uint32_t EntryFlags(const FileEntry* e) { return ReadU32(e + entry_layout::flags); }
inline void SetEntryFlags(FileEntry* e, uint32_t flags) {
    WriteU32(e + entry_layout::flags, flags);
}
inline uint32_t EntryMoreFlags(const FileEntry* e) { return ReadU32(e + entry_layout::moreFlags); }
inline uint32_t EntryFolderKind(const FileEntry* e) {
    return ReadU32(e + entry_layout::folderKind);
}
inline uint16_t EntryDataVariant(const FileEntry* e) {
    return ReadU16(e + entry_layout::dataVariant);
}
inline int32_t EntryDataIndex(const FileEntry* e) { return ReadI32(e + entry_layout::dataIndex); }
inline uint32_t EntryRunStage(const FileEntry* e) {
    return (EntryFlags(e) & kRunStageMask) >> kRunStageShift;
}

// The version block (20 bytes), null when the entry has none.
const uint8_t* EntryVersionBlock(const FileEntry* e);
// The file times (three FILETIMEs, 24 bytes), null when the entry has none.
const uint8_t* EntryFileTimes(const FileEntry* e);

FileEntry* NextEntry(FileEntry* e);
// String n (0 to 8 for every entry; 9 only when the folder kind is 8).
const char* EntryString(const FileEntry* e, uint32_t n);
// The index-th entry of a variant's list, null when out of range.
FileEntry* EntryAt(int variant, uint32_t index);

// Checks a whole list against its chunk (count, record sizes, the blocks and
// strings each record must hold, exactly, and no bytes after the last) and every entry for what the
// runtime must be able to act on: a known entry kind and folder kind, and a relative path that
// stays inside its folder. Null when the list is sound; otherwise the reason, with the offending
// entry's relative path in `entryName` (null when the framing itself is damaged).
const char* FileListProblem(const uint8_t* list, uint32_t length, const char** entryName);

// The first entry of stored kind `kind` in a list FileListProblem accepted;
// null when there is none.
const FileEntry* FirstEntryOfKind(const uint8_t* list, uint32_t length, uint16_t kind);

// Why a package is refused whose file list has an entry of the uninstaller
// kind while the package carries no uninstaller program (chunk 0x143F):
// there would be nothing to install that could uninstall anything.
extern const char kNoUninstallerProgram[];
