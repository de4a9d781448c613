/*
 * Reads a package file back into memory for tests. ReadPackageFile walks the chunk stream with the
 * package library's walker and sets a leading digest chunk apart. It keeps every other chunk as a
 * ReadChunk, and at the end record it takes the rest of the file as the archive. Find picks chunks
 * by id and occurrence, and Member decodes one archive member. DecodeFileList parses a file-list
 * chunk body and checks every record's declared size against what it parsed.
 */
#include "tests/native/pack/package_reader.h"

#include <bzlib.h>
#include <zlib.h>

#include <stdexcept>

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/chunk_reader.h"
#include "package/chunk_walk.h"
#include "package/record_layout.h"

// Counts matches from 0 in file order, and nth drops only on a matching chunk. So Find(id, 1)
// skips the first chunk with that id and returns the second, or null when there are fewer.
const ReadChunk* ReadPackage::Find(uint16_t id, int nth) const {
    for (const ReadChunk& c : chunks)
        if (c.id == id && nth-- == 0) return &c;
    return nullptr;
}

kpack::Bytes ReadPackage::Member(uint32_t offset, uint32_t storedSize) const {
    // The bound is summed in 64 bits so an offset near 2^32 cannot wrap past the check. Requiring
    // storedSize of at least 1 makes the method byte at stored[0] exist. offset counts from the
    // start of archive, not the file.
    if (uint64_t{offset} + storedSize > archive.size() || storedSize < 1)
        throw std::runtime_error("member outside");
    const uint8_t* stored = archive.data() + offset;
    // Output is capped at 16 MiB; a member that decodes to more makes the library call fail, which
    // throws.
    kpack::Bytes out(16u << 20);
    if (stored[0] == kMethodZlib) {
        uLongf size = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &size, stored + 1, storedSize - 1) != Z_OK)
            throw std::runtime_error("zlib");
        out.resize(size);
    } else if (stored[0] == kMethodBzip2) {
        unsigned size = static_cast<unsigned>(out.size());
        if (BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &size,
                                       const_cast<char*>(reinterpret_cast<const char*>(stored + 1)),
                                       storedSize - 1, 0, 0) != BZ_OK)
            throw std::runtime_error("bzip2");
        out.resize(size);
    } else {
        throw std::runtime_error("method");
    }
    return out;
}

ReadPackage ReadPackageFile(const std::string& path) {
    ReadPackage result;
    PackageFile file = OpenPackageFile(path.c_str());
    if (!file) throw std::runtime_error("cannot open " + path);
    const uint32_t fileSize = PackageFileSize(file);
    ChunkWalk walk;
    if (StartChunkWalk(&walk, file)) {
        // Taken before any chunk is read, so it holds the walker's starting position; it stays 0
        // when StartChunkWalk fails.
        result.streamStart = walk.next;
        for (;;) {
            ChunkHeader header;
            uint32_t body;
            const ChunkStep step = NextChunk(&walk, &header, &body);
            if (step == kStepEnd) {
                uint8_t raw[4];
                // The end record carries a u32 archive length. If those four bytes cannot be read,
                // the loop stops with endRecordFound still false.
                if (!ReadPackageFile(file, raw, 4)) break;
                result.endRecordFound = true;
                result.archiveLength = ReadU32(raw);
                // Everything from here to the end of the file becomes archive, whatever
                // archiveLength says.
                result.archive.resize(fileSize - PackageFilePosition(file));
                ReadPackageFileUpTo(file, result.archive.data(),
                                    static_cast<uint32_t>(result.archive.size()));
                break;
            }
            // Any other step, or a body that fails to read below, ends the walk with only the
            // chunks collected so far.
            if (step != kStepChunk) break;
            uint8_t* data = nullptr;
            uint32_t length = 0;
            if (ReadChunkBody(file, header, fileSize, &data, &length) != kChunkOk) break;
            // A digest chunk is split off only when it comes first; a later one stays in chunks
            // like any other.
            if (header.id == kChunkPackageDigest && result.chunks.empty() && !result.sealed) {
                result.sealed = true;
                result.digest.assign(data, data + length);
            } else {
                result.chunks.push_back(
                    ReadChunk{header.id, header.flags, kpack::Bytes(data, data + length)});
            }
            FreeBlock(data);
        }
    }
    ClosePackageFile(file);
    return result;
}

std::vector<ListEntry> DecodeFileList(const kpack::Bytes& list) {
    namespace L = entry_layout;
    std::vector<ListEntry> entries;
    // A u32 entry count comes first, then the records back to back, each opening with its own u16
    // size.
    const uint32_t count = ReadU32(list.data());
    size_t at = 4;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = list.data() + at;
        ListEntry e;
        e.recordSize = ReadU16(r);
        e.kind = ReadU16(r + L::kindStatus);
        e.archiveOffset = ReadU32(r + L::archiveOffset);
        e.storedSize = ReadU32(r + L::storedSize);
        e.fileSize = ReadU32(r + L::fileSize);
        e.fileSum = ReadU32(r + L::fileSum);
        e.flags = ReadU32(r + L::flags);
        e.moreFlags = ReadU32(r + L::moreFlags);
        e.folderKind = ReadU32(r + L::folderKind);
        e.dataVariant = ReadU16(r + L::dataVariant);
        e.dataIndex = ReadI32(r + L::dataIndex);
        // Optional blocks follow the fixed part in this order, each present only when its flag bit
        // is set.
        size_t p = L::fixedSize;
        if (e.flags & kHasVersionBlock) {
            e.versionBlock.assign(r + p, r + p + L::versionBlockSize);
            p += L::versionBlockSize;
        }
        if (e.flags & kHasFileTimes) {
            e.fileTimes.assign(r + p, r + p + L::fileTimesSize);
            p += L::fileTimesSize;
        }
        // NUL-terminated strings close the record: ten for the custom folder kind, nine otherwise.
        const int strings = e.folderKind == kCustomFolderKind ? 10 : 9;
        for (int s = 0; s < strings; ++s) {
            std::string text(reinterpret_cast<const char*>(r + p));
            p += text.size() + 1;
            e.strings.push_back(text);
        }
        // Every byte of the record must be accounted for. A record declaring 120 bytes whose
        // fields and strings used 118 throws here.
        if (p != e.recordSize) throw std::runtime_error("record size does not match its contents");
        entries.push_back(e);
        at += e.recordSize;
    }
    // Bytes left over after count entries are rejected as well.
    if (at != list.size()) throw std::runtime_error("bytes after the last entry");
    return entries;
}
