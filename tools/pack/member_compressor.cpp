#include "tools/pack/member_compressor.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kpack {

Bytes CompressMember(const Bytes& data, Compression compression) {
    auto stored = [&data](Method method) {
        Bytes out{static_cast<uint8_t>(method)};
        Bytes stream = CompressStream(method, data);
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    };
    switch (compression) {
    case Compression::kZlib: return stored(Method::kZlib);
    case Compression::kBzip2: return stored(Method::kBzip2);
    case Compression::kAuto: break;
    }
    Bytes zlib = stored(Method::kZlib);
    Bytes bzip2 = stored(Method::kBzip2);
    return bzip2.size() < zlib.size() ? bzip2 : zlib;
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
