// Reads a package file back through the runtime's own chunk reader, so that the
// tests check what the installer will see, not what the writer meant to write.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/container_writer.h"

struct ReadChunk {
    uint16_t id;
    uint16_t flags;
    kpack::Bytes body;  // decoded
};

struct ReadPackage {
    uint32_t streamStart = 0;       // 0: no marker
    // The first chunk when it is the package's digest, kept apart so that
    // `chunks` lists what the package holds.
    bool sealed = false;
    kpack::Bytes digest;
    std::vector<ReadChunk> chunks;  // without the digest and the end record
    uint32_t archiveLength = 0;
    kpack::Bytes archive;  // the bytes after the end record's u32
    bool endRecordFound = false;

    const ReadChunk* Find(uint16_t id, int nth = 0) const;
    // The stored member at `offset`, decoded.
    kpack::Bytes Member(uint32_t offset, uint32_t storedSize) const;
};

ReadPackage ReadPackageFile(const std::string& path);

// One file-list entry, decoded for checks.
struct ListEntry {
    uint16_t recordSize, kind;
    uint32_t archiveOffset, storedSize, fileSize, fileSum, flags, moreFlags, folderKind;
    uint16_t dataVariant;
    int32_t dataIndex;
    kpack::Bytes versionBlock, fileTimes;
    std::vector<std::string> strings;
};
std::vector<ListEntry> DecodeFileList(const kpack::Bytes& list);
