// Compressing archive members on all cores. Each member becomes its stored form:
// the method byte followed by the zlib or bzip2 stream. Members come out in the
// order of the jobs, whatever order the threads finish in, so a package is
// byte for byte the same on every run and with any number of threads.
//
// A member up to kWholeMemberLimit is compressed whole by one thread. A larger
// one is read from its file block by block (kDeflateBlockSize), each block
// compressed on its own by any thread and the blocks joined into one zlib
// stream: the file is never whole in memory, and one large file keeps every
// core busy. Memory stays within a budget whatever the payload: a block or
// member is started only while those waiting to be written leave room.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/pack/container_writer.h"
#include "tools/pack/manifest.h"

namespace kpack {

class ArchiveSpool;

// Above this, a member is compressed in blocks.
constexpr size_t kWholeMemberLimit = 8u << 20;
// Each block loses only the matches it could have made into the one before
// (at most 32 KiB back): a fraction of a percent at this size.
constexpr size_t kDeflateBlockSize = 4u << 20;
// The bytes of data being compressed or waiting to be written, charged at
// three times their input size (input, output, and the comparison stream of
// the automatic choice).
constexpr uint64_t kCompressionMemoryBudget = 192ull << 20;

struct CompressionJob {
    // The member's data in memory, or null when it is read from `path`.
    const Bytes* data;
    // kAuto: stored when zlib barely shrinks the data; otherwise zlib, or
    // bzip2 where it saves at least an eighth of the file's size (it decodes
    // about ten times slower). For a member in blocks, the choice is made
    // from the sizes of its blocks.
    Compression compression;
    std::string path = {};
    uint64_t size = 0;     // of the file at `path`
    bool stored = false;   // `data` is the member's stored form already: copied as it is
};

struct CompressionSettings {
    unsigned threads = 0;  // 0 = one per core
    size_t wholeLimit = kWholeMemberLimit;
    size_t blockSize = kDeflateBlockSize;
    uint64_t memoryBudget = kCompressionMemoryBudget;
};

// Called on the calling thread as members and blocks are written: input bytes
// done and in all.
using ProgressCallback = std::function<void(uint64_t done, uint64_t total)>;

// Compresses every job into `out`, in job order; `storedSizes` receives the
// size of each stored member. Throws PackError (a file that cannot be read or
// changed size since it was measured) or std::runtime_error.
void CompressMembersInto(const std::vector<CompressionJob>& jobs,
                         const CompressionSettings& settings, ArchiveSpool& out,
                         std::vector<uint64_t>& storedSizes, const ProgressCallback& progress);

// The same, each stored member returned in memory.
std::vector<Bytes> CompressMembers(const std::vector<CompressionJob>& jobs, unsigned threads,
                                   const ProgressCallback& progress);

// One member's stored form (method byte + stream), compressed whole.
Bytes CompressMember(const Bytes& data, Compression compression);

// A raw DEFLATE stream of `data`, compressed on its own by libdeflate's
// strongest encoder. Unless `last`, its final block is made an ordinary one
// and it ends with an empty stored block, on a byte boundary: another such
// stream may follow it, and the two decode as one.
Bytes DeflateBlock(const uint8_t* data, size_t size, bool last);

}  // namespace kpack
