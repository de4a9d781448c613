// What compressing a large member in blocks costs and gains: for each file,
// the zlib member libdeflate makes of it whole (one thread) and in blocks of
// 1 and 4 MiB on every core (each block without the one before as history),
// the size difference in percent and the seconds of each; the blocked
// members are decoded back and compared. Used by scripts/bench.sh.
//   block_cost FILE...
#include <stdio.h>
#include <zlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "tools/pack/archive_spool.h"
#include "tools/pack/member_compressor.h"
#include "tools/pack/output_file.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool DecodesTo(const kpack::Bytes& member, const kpack::Bytes& data) {
    kpack::Bytes out(data.size() + 1);
    uLongf length = static_cast<uLongf>(out.size());
    return member.size() > 1 && member[0] == 1 &&
           uncompress(out.data(), &length, member.data() + 1, member.size() - 1) == Z_OK &&
           length == data.size() && std::equal(data.begin(), data.end(), out.begin());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: block_cost FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const kpack::Bytes data = kpack::ReadWholeFile(argv[i], "file");
        auto start = std::chrono::steady_clock::now();
        const size_t whole = kpack::CompressMember(data, kpack::Compression::kZlib).size();
        const double wholeSeconds = SecondsSince(start);
        printf("%s: %.1f MB; whole, one thread: %zu bytes in %.1f s\n", argv[i], data.size() / 1e6,
               whole, wholeSeconds);
        for (size_t block : {size_t{1} << 20, size_t{4} << 20}) {
            kpack::CompressionSettings settings;
            settings.blockSize = settings.wholeLimit = block;
            kpack::ArchiveSpool spool;
            std::vector<uint64_t> sizes;
            start = std::chrono::steady_clock::now();
            kpack::CompressMembersInto({kpack::CompressionJob{&data, kpack::Compression::kZlib}},
                                       settings, spool, sizes, nullptr);
            const double seconds = SecondsSince(start);
            printf("  blocks of %zu MiB, every core: %llu bytes (%+.3f%%) in %.1f s%s\n",
                   block >> 20, static_cast<unsigned long long>(sizes[0]),
                   100.0 * (static_cast<double>(sizes[0]) - whole) / whole, seconds,
                   DecodesTo(spool.Memory(), data) ? "" : "  DOES NOT DECODE BACK");
        }
    }
    return 0;
}
