// Compressing archive members on all cores. Each member becomes its stored form:
// the method byte followed by the zlib or bzip2 stream. Results come back in
// the order of the jobs, whatever order the threads finish in, so a package is
// byte for byte the same on every run.
#pragma once
#include <functional>
#include <vector>

#include "tools/pack/container_writer.h"
#include "tools/pack/manifest.h"

namespace kpack {

struct CompressionJob {
    const Bytes* data;
    // kAuto: stored when zlib barely shrinks the data; otherwise zlib, or
    // bzip2 where it saves at least an eighth of the file's size (it decodes
    // about ten times slower).
    Compression compression;
};

// Called on the calling thread after each finished job.
using ProgressCallback = std::function<void(size_t done, size_t total)>;

// `threads` 0 = one per core.
std::vector<Bytes> CompressMembers(const std::vector<CompressionJob>& jobs, unsigned threads,
                                   const ProgressCallback& progress);

// One member's stored form (method byte + stream).
Bytes CompressMember(const Bytes& data, Compression compression);

}  // namespace kpack
