// The archive as the compressors hand it over, member after member, held until
// the chunks in front of it (whose file lists name each member's place and
// size) are known. A build for a file spools it into a temp file beside the
// output, so that memory does not grow with the payload; in-process builds
// keep it in memory.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

class ArchiveSpool {
  public:
    // In memory.
    ArchiveSpool();
    // In a temp file beside `path`, removed when the spool is destroyed.
    // Throws PackError naming `path` when it cannot be created.
    explicit ArchiveSpool(const std::string& path);
    ~ArchiveSpool();
    ArchiveSpool(const ArchiveSpool&) = delete;
    ArchiveSpool& operator=(const ArchiveSpool&) = delete;

    void Append(const uint8_t* data, size_t size);
    void Append(const Bytes& data) { Append(data.data(), data.size()); }
    uint64_t Size() const { return size_; }
    // Drops everything from `size` on: a member about to be written again
    // with another method, or the downloaded members once they are taken out.
    void Truncate(uint64_t size);
    // `length` bytes from `offset`, which must lie within the spool.
    Bytes Read(uint64_t offset, size_t length);
    // Writes the first `length` bytes to `out`; false when writing fails
    // (errno tells why). Reading the spool back failing throws PackError.
    bool CopyTo(FILE* out, uint64_t length);
    // The bytes of an in-memory spool.
    const Bytes& Memory() const { return memory_; }

  private:
    [[noreturn]] void Fail(const char* doing) const;

    Bytes memory_;
    std::string path_;  // the temp file; empty in memory
    std::string named_;  // the output it serves, for messages
    FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace kpack
