#include "tools/pack/member_compressor.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/byte_order.h"
#include "tools/pack/archive_spool.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

Bytes Member(Method method, const Bytes& stream) {
    // Sized at once, not grown: one allocation for the largest members.
    Bytes out(1 + stream.size());
    out[0] = static_cast<uint8_t>(method);
    std::copy(stream.begin(), stream.end(), out.begin() + 1);
    return out;
}

// Data that zlib's quickest level shrinks by less than this share (1/64) is
// taken for incompressible (media, archives, signed programs): it is stored,
// which costs no compression effort and decodes at copying speed.
bool BarelyShrinks(uint64_t raw, uint64_t compressed) { return compressed + raw / 64 >= raw; }

// bzip2 decodes about ten times slower than zlib, and a setup program is
// decoded on every machine it installs on: bzip2 is chosen only where it makes
// the member at least an eighth of the file's size smaller than zlib does.
bool Bzip2Pays(uint64_t raw, uint64_t zlib, uint64_t bzip2) { return bzip2 + raw / 8 <= zlib; }
// Where zlib leaves less than that eighth, bzip2 cannot pay whatever it
// makes: it need not be tried (its bytes are never more than zero).
bool Bzip2CannotPay(uint64_t raw, uint64_t zlib) { return !Bzip2Pays(raw, zlib, 0); }

// The zlib header libdeflate writes at its strongest levels, and zlib's for
// data kept in stored blocks.
const uint8_t kStrongZlibHeader[2] = {0x78, 0xDA};
const uint8_t kStoredZlibHeader[2] = {0x78, 0x01};
const size_t kStoredBlockMax = 65535;
// Reads of a member written by the calling thread itself: a whole number of
// stored blocks.
const size_t kStreamingRead = 16 * kStoredBlockMax;

const int kDeflateLevel = 12;

struct DeflateCompressorFree {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using DeflateCompressor = std::unique_ptr<libdeflate_compressor, DeflateCompressorFree>;

struct InflateEnd {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// The bit positions of a complete raw DEFLATE stream's final block header and
// of its end, found by decoding it block by block.
void FindFinalBlock(const uint8_t* data, size_t size, uint64_t* header, uint64_t* end) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("out of memory for zlib");
    std::unique_ptr<z_stream, InflateEnd> owner(&stream);
    stream.next_in = const_cast<uint8_t*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t scratch[1 << 15];
    *header = 0;
    for (;;) {
        stream.next_out = scratch;
        stream.avail_out = sizeof scratch;
        const int rc = inflate(&stream, Z_BLOCK);
        if (rc != Z_OK) break;
        // At a block boundary zlib tells the unused bits of its last byte
        // (64: the block just ended was the final one).
        if (stream.data_type & 128) {
            const uint64_t bit = (size - stream.avail_in) * 8ull - (stream.data_type & 7);
            if (stream.data_type & 64) {
                *end = bit;
                return;
            }
            *header = bit;
        }
    }
    throw std::runtime_error("DEFLATE block could not be joined (its stream does not decode)");
}

Bytes DeflateStoredBlocks(const uint8_t* data, size_t size, bool last) {
    Bytes out;
    out.reserve(size + 5 * (size / kStoredBlockMax + 2));
    size_t at = 0;
    do {
        const size_t n = std::min(kStoredBlockMax, size - at);
        const bool final = last && at + n == size;
        out.push_back(final ? 1 : 0);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), data + at, data + at + n);
        at += n;
    } while (at < size);
    if (!last) out.insert(out.end(), {0, 0, 0, 0xFF, 0xFF});  // the empty block that joins
    return out;
}

}  // namespace

Bytes DeflateBlock(const uint8_t* data, size_t size, bool last) {
    // A compressor of its own for each block: nothing carries over from one
    // block or member to the next, whichever thread compresses it.
    DeflateCompressor compressor(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressor) throw std::runtime_error("out of memory for the DEFLATE compressor");
    Bytes out(libdeflate_deflate_compress_bound(compressor.get(), size) + 5);
    const size_t length =
        libdeflate_deflate_compress(compressor.get(), data, size, out.data(), out.size());
    if (length == 0) throw std::runtime_error("DEFLATE compression failed");
    out.resize(length);
    if (last) return out;
    uint64_t header = 0, end = 0;
    FindFinalBlock(out.data(), out.size(), &header, &end);
    if ((end + 7) / 8 != out.size())
        throw std::runtime_error("DEFLATE block could not be joined (data after its end)");
    out[header / 8] &= static_cast<uint8_t>(~(1u << (header % 8)));
    // An empty stored block follows the last code: its three header bits
    // (all zero: not final, stored) go into the unused bits of the last byte
    // when there is room, else into a byte of their own; then its length 0 and
    // the length's complement, on a byte boundary.
    const unsigned used = static_cast<unsigned>(end % 8);
    if (used) out.back() &= static_cast<uint8_t>((1u << used) - 1);
    if (used == 0 || used > 5) out.push_back(0);
    out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
    return out;
}

Bytes CompressMember(const Bytes& data, Compression compression) {
    switch (compression) {
    case Compression::kZlib: return Member(Method::kZlib, CompressStream(Method::kZlib, data));
    case Compression::kBzip2: return Member(Method::kBzip2, CompressStream(Method::kBzip2, data));
    case Compression::kAuto: break;
    }
    if (BarelyShrinks(data.size(), ZlibStream(data, Z_BEST_SPEED).size()))
        return Member(Method::kZlib, ZlibStream(data, Z_NO_COMPRESSION));
    Bytes zlib = Member(Method::kZlib, CompressStream(Method::kZlib, data));
    if (Bzip2CannotPay(data.size(), zlib.size())) return zlib;
    Bytes bzip2 = Member(Method::kBzip2, CompressStream(Method::kBzip2, data));
    return Bzip2Pays(data.size(), zlib.size(), bzip2.size()) ? bzip2 : zlib;
}

namespace {

struct FileClose {
    void operator()(FILE* file) const { std::fclose(file); }
};

uint64_t JobSize(const CompressionJob& job) { return job.data ? job.data->size() : job.size; }

// `length` bytes of the job's data from `offset`. The file is checked against
// the size it had when the manifest was read: its sums are in the file list.
Bytes ReadRange(const CompressionJob& job, uint64_t offset, size_t length) {
    if (job.data)
        return Bytes(job.data->begin() + static_cast<ptrdiff_t>(offset),
                     job.data->begin() + static_cast<ptrdiff_t>(offset + length));
    std::unique_ptr<FILE, FileClose> file(std::fopen(job.path.c_str(), "rb"));
    if (!file)
        throw PackError("source file '" + job.path + "' cannot be opened: " + std::strerror(errno));
    Bytes out(length);
    if (!SeekFile(file.get(), offset) ||
        std::fread(out.data(), 1, length, file.get()) != length ||
        (offset + length == job.size && std::fgetc(file.get()) != EOF))
        throw PackError("source file '" + job.path +
                        "' changed while the package was built, or cannot be read");
    return out;
}

enum class UnitKind {
    kWhole,   // a member compressed whole by a worker
    kBlock,   // a block of a member in blocks
    kSerial,  // written by the calling thread itself, streaming
};

struct Unit {
    size_t job;
    UnitKind kind;
    uint64_t offset;
    size_t length;
    bool first, last;
    uint64_t cost;  // memory charged while it is compressed or waits
};

struct UnitResult {
    Bytes bytes;
    uint32_t adler = 1;
    uint64_t quickSize = 0;  // zlib's quickest level
    uint64_t bzip2Size = 0;
    bool ready = false;
};

std::vector<Unit> PlanUnits(const std::vector<CompressionJob>& jobs,
                            const CompressionSettings& settings) {
    std::vector<Unit> units;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const CompressionJob& job = jobs[j];
        const uint64_t size = JobSize(job);
        if (job.stored || (size > settings.wholeLimit && job.compression == Compression::kBzip2)) {
            units.push_back(Unit{j, UnitKind::kSerial, 0, 0, true, true, 0});
        } else if (size <= settings.wholeLimit) {
            units.push_back(Unit{j, UnitKind::kWhole, 0, static_cast<size_t>(size), true, true,
                                 3 * size});
        } else {
            for (uint64_t at = 0; at < size; at += settings.blockSize) {
                const size_t length = static_cast<size_t>(std::min<uint64_t>(settings.blockSize, size - at));
                units.push_back(Unit{j, UnitKind::kBlock, at, length, at == 0,
                                     at + length == size, 3ull * length});
            }
        }
    }
    return units;
}

UnitResult CompressUnit(const CompressionJob& job, const Unit& unit) {
    UnitResult r;
    if (unit.kind == UnitKind::kWhole) {
        r.bytes = job.data ? CompressMember(*job.data, job.compression)
                           : CompressMember(ReadRange(job, 0, unit.length), job.compression);
    } else if (unit.kind == UnitKind::kBlock) {
        const Bytes data = ReadRange(job, unit.offset, unit.length);
        r.adler = static_cast<uint32_t>(adler32(1, data.data(), static_cast<uInt>(data.size())));
        bool storeIt = false;
        if (job.compression == Compression::kAuto) {
            r.quickSize = ZlibStream(data, Z_BEST_SPEED).size();
            storeIt = BarelyShrinks(data.size(), r.quickSize);
        }
        r.bytes = storeIt ? DeflateStoredBlocks(data.data(), data.size(), unit.last)
                          : DeflateBlock(data.data(), data.size(), unit.last);
        // bzip2 is not tried where it cannot pay in this block: what zlib
        // cannot shrink, or shrinks below an eighth. Such a block counts as
        // no smaller in bzip2.
        if (job.compression == Compression::kAuto)
            r.bzip2Size = storeIt || Bzip2CannotPay(data.size(), r.bytes.size())
                              ? r.bytes.size()
                              : CompressStream(Method::kBzip2, data).size();
    }
    r.ready = true;
    return r;
}

void AppendU32BigEndian(ArchiveSpool& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.Append(bytes, 4);
}

// A large member kept as it is: a zlib stream of stored blocks, read and
// written a piece at a time.
void WriteStoredMember(const CompressionJob& job, ArchiveSpool& out) {
    const uint64_t size = JobSize(job);
    const uint8_t head[3] = {static_cast<uint8_t>(Method::kZlib), kStoredZlibHeader[0],
                             kStoredZlibHeader[1]};
    out.Append(head, 3);
    uLong adler = adler32(0, nullptr, 0);
    // Only members above the whole-member limit come here: never empty.
    for (uint64_t at = 0; at < size;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kStreamingRead, size - at));
        const Bytes data = ReadRange(job, at, n);
        adler = adler32(adler, data.data(), static_cast<uInt>(n));
        out.Append(DeflateStoredBlocks(data.data(), n, at + n == size));
        at += n;
    }
    AppendU32BigEndian(out, static_cast<uint32_t>(adler));
}

struct Bzip2End {
    void operator()(bz_stream* stream) const { BZ2_bzCompressEnd(stream); }
};

// A large member in bzip2, read and written a piece at a time: its blocks
// depend on each other through the stream's checksum, so one thread makes it.
void WriteBzip2Member(const CompressionJob& job, ArchiveSpool& out) {
    const uint64_t size = JobSize(job);
    bz_stream stream{};
    if (BZ2_bzCompressInit(&stream, 9, 0, 0) != BZ_OK)
        throw std::runtime_error("out of memory for the bzip2 compressor");
    std::unique_ptr<bz_stream, Bzip2End> owner(&stream);
    const uint8_t method = static_cast<uint8_t>(Method::kBzip2);
    out.Append(&method, 1);
    Bytes buffer(1 << 20);
    uint64_t at = 0;
    for (;;) {
        Bytes data;
        if (at < size) {
            data = ReadRange(job, at, static_cast<size_t>(std::min<uint64_t>(kStreamingRead, size - at)));
            at += data.size();
        }
        char empty = 0;
        stream.next_in = data.empty() ? &empty : reinterpret_cast<char*>(data.data());
        stream.avail_in = static_cast<unsigned>(data.size());
        const int action = at < size ? BZ_RUN : BZ_FINISH;
        int rc;
        do {
            stream.next_out = reinterpret_cast<char*>(buffer.data());
            stream.avail_out = static_cast<unsigned>(buffer.size());
            rc = BZ2_bzCompress(&stream, action);
            if (rc < 0)
                throw std::runtime_error("bzip2 compression failed (code " + std::to_string(rc) + ")");
            out.Append(buffer.data(), buffer.size() - stream.avail_out);
        } while (action == BZ_RUN ? stream.avail_in > 0 : rc != BZ_STREAM_END);
        if (action == BZ_FINISH) return;
    }
}

// Writes the results in order, on the calling thread.
class MemberWriter {
  public:
    MemberWriter(const std::vector<CompressionJob>& jobs, ArchiveSpool& out,
                 std::vector<uint64_t>& storedSizes)
        : jobs_(jobs), out_(out), storedSizes_(storedSizes) {}

    void Write(const Unit& unit, const UnitResult& r) {
        const CompressionJob& job = jobs_[unit.job];
        if (unit.first) start_ = out_.Size();
        switch (unit.kind) {
        case UnitKind::kWhole: out_.Append(r.bytes); break;
        case UnitKind::kSerial:
            if (job.stored)
                out_.Append(*job.data);
            else
                WriteBzip2Member(job, out_);
            break;
        case UnitKind::kBlock: WriteBlock(job, unit, r); break;
        }
        if (unit.last) storedSizes_[unit.job] = out_.Size() - start_;
    }

  private:
    void WriteBlock(const CompressionJob& job, const Unit& unit, const UnitResult& r) {
        if (unit.first) {
            const uint8_t head[3] = {static_cast<uint8_t>(Method::kZlib), kStrongZlibHeader[0],
                                     kStrongZlibHeader[1]};
            out_.Append(head, 3);
            adler_ = 1;
            quickSize_ = bzip2Size_ = 0;
        }
        out_.Append(r.bytes);
        adler_ = static_cast<uint32_t>(adler32_combine(adler_, r.adler, static_cast<z_off_t>(unit.length)));
        quickSize_ += r.quickSize;
        bzip2Size_ += r.bzip2Size;
        if (!unit.last) return;
        AppendU32BigEndian(out_, adler_);
        if (job.compression != Compression::kAuto) return;
        // The choice CompressMember makes, from the sizes of the blocks.
        const uint64_t size = JobSize(job);
        const uint64_t zlibMember = out_.Size() - start_;
        if (BarelyShrinks(size, quickSize_)) {
            out_.Truncate(start_);
            WriteStoredMember(job, out_);
        } else if (Bzip2Pays(size, zlibMember, bzip2Size_ + 1)) {
            out_.Truncate(start_);
            WriteBzip2Member(job, out_);
        }
    }

    const std::vector<CompressionJob>& jobs_;
    ArchiveSpool& out_;
    std::vector<uint64_t>& storedSizes_;
    uint64_t start_ = 0;
    uint32_t adler_ = 1;
    uint64_t quickSize_ = 0, bzip2Size_ = 0;
};

}  // namespace

void CompressMembersInto(const std::vector<CompressionJob>& jobs,
                         const CompressionSettings& settings, ArchiveSpool& out,
                         std::vector<uint64_t>& storedSizes, const ProgressCallback& progress) {
    storedSizes.assign(jobs.size(), 0);
    if (jobs.empty()) return;
    CompressionSettings s = settings;
    if (s.blockSize == 0) s.blockSize = kDeflateBlockSize;
    if (s.wholeLimit < s.blockSize) s.wholeLimit = s.blockSize;
    const std::vector<Unit> units = PlanUnits(jobs, s);
    uint64_t total = 0;
    for (const CompressionJob& job : jobs) total += JobSize(job);

    unsigned threads = s.threads ? s.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, units.size()));

    // Units are taken in order, each once there is room in the budget for it
    // (or nothing else is held: the next unit to write is never kept waiting),
    // and their results wait until the calling thread writes them in order.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<UnitResult> results(units.size());
    size_t next = 0;
    uint64_t charged = 0;
    bool stop = false;
    std::exception_ptr failure;

    auto worker = [&] {
        for (;;) {
            size_t u;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    return stop || next >= units.size() || charged == 0 ||
                           charged + units[next].cost <= s.memoryBudget;
                });
                if (stop || next >= units.size()) return;
                u = next++;
                charged += units[u].cost;
            }
            UnitResult r;
            std::exception_ptr error;
            try {
                r = CompressUnit(jobs[units[u].job], units[u]);
            } catch (...) { error = std::current_exception(); }
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (error) {
                    if (!failure) failure = error;
                    stop = true;
                } else {
                    results[u] = std::move(r);
                }
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : pool) t.join();
        pool.clear();
    };
    try {
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
        MemberWriter writer(jobs, out, storedSizes);
        uint64_t done = 0;
        for (size_t u = 0; u < units.size(); ++u) {
            UnitResult r;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return results[u].ready || failure; });
                if (failure) break;
                r = std::move(results[u]);
                results[u] = UnitResult{};
            }
            writer.Write(units[u], r);
            r = UnitResult{};
            {
                std::lock_guard<std::mutex> lock(mutex);
                charged -= units[u].cost;
            }
            changed.notify_all();
            done += units[u].kind == UnitKind::kSerial ? JobSize(jobs[units[u].job]) : units[u].length;
            if (progress) progress(done, total);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (failure) std::rethrow_exception(failure);
}

std::vector<Bytes> CompressMembers(const std::vector<CompressionJob>& jobs, unsigned threads,
                                   const ProgressCallback& progress) {
    ArchiveSpool spool;
    std::vector<uint64_t> sizes;
    CompressionSettings settings;
    settings.threads = threads;
    CompressMembersInto(jobs, settings, spool, sizes, progress);
    std::vector<Bytes> members;
    size_t at = 0;
    for (uint64_t size : sizes) {
        members.emplace_back(spool.Memory().begin() + static_cast<ptrdiff_t>(at),
                             spool.Memory().begin() + static_cast<ptrdiff_t>(at + size));
        at += static_cast<size_t>(size);
    }
    return members;
}

}  // namespace kpack
