// The file list (chunk 0x143A): a count and one variable-length record per entry.
#pragma once
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

namespace kpack {

struct VersionBlock {
    uint32_t versionMs = 0;  // file version, most significant half
    uint32_t versionLs = 0;  // least significant half
    uint32_t language = 0;   // 16-bit language of the first translation
};

// Windows FILETIME values: 100-ns intervals since 1601-01-01 UTC.
struct FileTimes {
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

struct FileEntryInput {
    uint16_t kind = 0;  // EntryKind
    uint16_t iconIndex = 0;
    uint32_t archiveOffset = 0;
    uint32_t storedSize = 0;
    uint32_t fileSize = 0;
    uint32_t fileSum = 0;
    uint32_t flags = 0;      // EntryFlag; 0x6 adds the version block, 0x8 the file times
    uint32_t moreFlags = 0;  // EntryMoreFlag
    uint32_t folderKind = 0;
    uint16_t dataVariant = 0;
    int32_t dataIndex = 0;
    VersionBlock version;
    FileTimes times;
    // By EntryStringIndex; string 9 (custom folder) is written only for folder kind 8.
    std::array<std::string, 10> strings;
};

Bytes BuildFileEntry(const FileEntryInput& entry);
Bytes BuildFileList(const std::vector<FileEntryInput>& entries);
// The size of BuildFileList(entries), without holding the whole list at once.
size_t FileListSize(const std::vector<FileEntryInput>& entries);

}  // namespace kpack
