/*
 * Serializes the file list chunk. BuildFileEntry writes one entry's fixed fields at the
 * entry_layout offsets. It then appends the version block and the file-times block when their flag
 * bits are set, followed by the NUL-terminated strings, and last writes the total length into the
 * record's own u16 size field. BuildFileList puts a u32 entry count in front and concatenates the
 * records. FileListSize reaches the same total by building each record and keeping only its
 * length.
 */
#include "tools/pack/file_list_record.h"

#include <stdexcept>

#include "package/record_layout.h"
#include "tools/pack/record_buffer.h"

namespace kpack {

namespace {

constexpr size_t kFileListCountSize = 4;  // the u32 entry count in front

// The low 32 bits go at `at` and the high 32 bits at `at + 4`. For example, 0x0000000100000002 is
// stored as 2 and then 1, the order Inspector's RecordView::U64 reads back.
void PutU64(RecordBuffer& record, uint32_t at, uint64_t value) {
    record.PutU32(at, static_cast<uint32_t>(value));
    record.PutU32(at + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace

Bytes BuildFileEntry(const FileEntryInput& e) {
    namespace L = entry_layout;
    // The buffer starts at the size of the fixed part. The optional blocks and the strings are
    // appended after it, so where each string lands depends on which flag bits are set.
    RecordBuffer record(L::fixedSize);
    record.PutU16(L::kindStatus, e.kind);
    record.PutU16(L::iconIndex, e.iconIndex);
    record.PutU32(L::archiveOffset, e.archiveOffset);
    record.PutU32(L::storedSize, e.storedSize);
    record.PutU32(L::fileSize, e.fileSize);
    record.PutU32(L::fileSum, e.fileSum);
    record.PutU32(L::flags, e.flags);
    record.PutU32(L::moreFlags, e.moreFlags);
    record.PutU32(L::folderKind, e.folderKind);
    record.PutU16(L::dataVariant, e.dataVariant);
    record.PutI32(L::dataIndex, e.dataIndex);
    // Only bytes 0-7 and 16-19 of the version block are written; the rest stays zero from the
    // freshly appended block.
    if (e.flags & kHasVersionBlock) {
        uint32_t at = record.AppendBytes(Bytes(L::versionBlockSize, 0));
        record.PutU32(at, e.version.versionMs);
        record.PutU32(at + 4, e.version.versionLs);
        record.PutU32(at + 16, e.version.language);
    }
    if (e.flags & kHasFileTimes) {
        uint32_t at = record.AppendBytes(Bytes(L::fileTimesSize, 0));
        PutU64(record, at, e.times.creation);
        PutU64(record, at + 8, e.times.lastAccess);
        PutU64(record, at + 16, e.times.lastWrite);
    }
    // Folder kind kCustomFolderKind adds a tenth string, the custom folder; every other kind
    // writes nine. Inspector::Entry reads back the same count by the same test.
    const size_t stringCount = e.folderKind == kCustomFolderKind ? 10 : 9;
    for (size_t i = 0; i < stringCount; ++i) record.AppendString(e.strings[i]);
    // The record's size field is a u16, so a record of 65536 bytes or more could not describe
    // itself and is refused instead of being truncated.
    if (record.Size() > 0xFFFF)
        throw std::invalid_argument("file entry '" + e.strings[kRelativePath] +
                                    "' is longer than 65535 bytes (its strings are too long)");
    // Written last because only now, after every block and string has been appended, is the full
    // length known.
    record.PutU16(L::recordSize, static_cast<uint16_t>(record.Size()));
    return record.Take();
}

size_t FileListSize(const std::vector<FileEntryInput>& entries) {
    size_t size = kFileListCountSize;
    // Each record is built and dropped in turn, so at most one record is held at a time, at the
    // cost of building every record again in BuildFileList.
    for (const FileEntryInput& entry : entries) size += BuildFileEntry(entry).size();
    return size;
}

Bytes BuildFileList(const std::vector<FileEntryInput>& entries) {
    Bytes list(kFileListCountSize, 0);
    WriteU32(list.data(), static_cast<uint32_t>(entries.size()));
    for (const FileEntryInput& entry : entries) {
        Bytes record = BuildFileEntry(entry);
        list.insert(list.end(), record.begin(), record.end());
    }
    return list;
}

}  // namespace kpack
