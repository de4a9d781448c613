#include "tools/pack/member_compressor.h"

#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kpack {

namespace {

Bytes Member(Method method, const Bytes& stream) {
    Bytes out;
    out.reserve(1 + stream.size());
    out.push_back(static_cast<uint8_t>(method));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// Data that zlib's quickest level shrinks by less than this share (1/64) is
// taken for incompressible (media, archives, signed programs): it is stored,
// which costs no compression effort and decodes at copying speed.
bool BarelyShrinks(size_t raw, size_t compressed) { return compressed + raw / 64 >= raw; }

// bzip2 decodes about ten times slower than zlib, and a setup program is
// decoded on every machine it installs on: bzip2 is chosen only where it makes
// the member at least an eighth of the file's size smaller than zlib does.
bool Bzip2Pays(size_t raw, size_t zlib, size_t bzip2) { return bzip2 + raw / 8 <= zlib; }

}  // namespace

Bytes CompressMember(const Bytes& data, Compression compression) {
    switch (compression) {
    case Compression::kZlib: return Member(Method::kZlib, CompressStream(Method::kZlib, data));
    case Compression::kBzip2: return Member(Method::kBzip2, CompressStream(Method::kBzip2, data));
    case Compression::kAuto: break;
    }
    if (BarelyShrinks(data.size(), ZlibStream(data, Z_BEST_SPEED).size()))
        return Member(Method::kZlib, ZlibStream(data, Z_NO_COMPRESSION));
    Bytes zlib = Member(Method::kZlib, CompressStream(Method::kZlib, data));
    Bytes bzip2 = Member(Method::kBzip2, CompressStream(Method::kBzip2, data));
    return Bzip2Pays(data.size(), zlib.size(), bzip2.size()) ? bzip2 : zlib;
}

std::vector<Bytes> CompressMembers(const std::vector<CompressionJob>& jobs, unsigned threads,
                                   const ProgressCallback& progress) {
    std::vector<Bytes> results(jobs.size());
    if (jobs.empty()) return results;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    if (threads > jobs.size()) threads = static_cast<unsigned>(jobs.size());

    // The queue is the index of the next job; each worker takes one at a time,
    // so large and small files spread evenly over the cores.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable changed;
    size_t done = 0;
    std::exception_ptr failure;

    auto worker = [&] {
        for (;;) {
            size_t i = next.fetch_add(1);
            if (i >= jobs.size()) return;
            Bytes member;
            std::exception_ptr error;
            try {
                member = CompressMember(*jobs[i].data, jobs[i].compression);
            } catch (...) { error = std::current_exception(); }
            std::lock_guard<std::mutex> lock(mutex);
            if (error) {
                if (!failure) failure = error;
                next = jobs.size();  // the others stop after their current job
            } else {
                results[i] = std::move(member);
            }
            ++done;
            changed.notify_one();
        }
    };

    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    {
        std::unique_lock<std::mutex> lock(mutex);
        size_t reported = 0;
        while (done < jobs.size() && !failure) {
            changed.wait(lock, [&] { return done != reported || failure; });
            if (failure) break;
            reported = done;
            if (progress) {
                lock.unlock();
                progress(reported, jobs.size());
                lock.lock();
            }
        }
    }
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    return results;
}

}  // namespace kpack
