/*
 * Writes outputs through a temp file beside the destination and reads inputs in bounded pieces.
 * AtomicOutputFile creates a temp name with TempNameBeside, takes writes, and on Commit closes it
 * and renames it over the path. Each failure path, and destruction without Commit, removes the
 * temp file, so the path keeps its old content or gets the complete new bytes. ScanFile streams a
 * file to a callback in 1 MiB pieces and refuses non-regular files and anything above 4 GiB.
 * ReadWholeFile gathers those pieces.
 */
#include "tools/pack/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/pack/pack_error.h"

#ifdef _WIN32
#include <process.h>
#define KPACK_GETPID _getpid
#else
#include <unistd.h>
#define KPACK_GETPID getpid
#endif

namespace kpack {

namespace fs = std::filesystem;

namespace {

// Package offsets and sizes are unsigned 32-bit.
const uint64_t kLargestPackageFile = 0xFFFFFFFFull;

}  // namespace

std::string TempNameBeside(const std::string& path, const char* kind) {
    // The static atomic counter keeps names distinct between threads, and the process id keeps
    // them distinct between processes. For example, process 412 naming beside "out.exe" first gets
    // "out.exe.kpack-412-0.tmp".
    static std::atomic<unsigned> counter{0};
    return path + ".kpack-" + std::to_string(KPACK_GETPID()) + "-" + std::to_string(counter++) +
           "." + kind;
}

bool SeekFile(FILE* file, uint64_t offset) {
#ifdef _WIN32
    // Plain fseek takes a long, which can be 32 bits. These 64-bit forms reach offsets past 2 GiB.
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

AtomicOutputFile::AtomicOutputFile(const std::string& path)
    : path_(path), temp_(TempNameBeside(path)) {
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) throw PackError(path + ": cannot create the output: " + std::strerror(errno));
    // Large writes go straight through; small ones (chunk headers) are gathered.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

AtomicOutputFile::~AtomicOutputFile() {
    if (!file_) return;
    std::fclose(file_);
    std::remove(temp_.c_str());
}

// file_ is cleared before the throw, so the destructor run while unwinding neither closes nor
// removes again.
void AtomicOutputFile::FailWriting(int error) {
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temp_.c_str());
    throw PackError(path_ + ": cannot write the output: " + std::strerror(error));
}

void AtomicOutputFile::Write(const uint8_t* data, size_t size) {
    // An empty write does nothing, so an empty buffer's data pointer never reaches fwrite.
    if (size && std::fwrite(data, 1, size, file_) != size) FailWriting(errno);
}

void AtomicOutputFile::Commit() {
    // file_ is taken and cleared first, so the destructor never touches this stream or the temp
    // again; each failure below removes the temp itself.
    FILE* file = file_;
    file_ = nullptr;
    // Closing flushes the 1 MiB buffer, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        const int error = errno;
        std::remove(temp_.c_str());
        throw PackError(path_ + ": cannot write the output: " + std::strerror(error));
    }
    std::error_code error;
    fs::rename(temp_, path_, error);
#ifdef _WIN32
    // Some runtimes refuse to rename over an existing file.
    if (error && fs::exists(path_)) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        error.clear();
        fs::rename(temp_, path_, error);
    }
#endif
    if (error) {
        std::remove(temp_.c_str());
        throw PackError(path_ + ": cannot move the finished output into place: " +
                        error.message());
    }
}

void WriteFileAtomically(const std::string& path, const Bytes& data) {
    AtomicOutputFile out(path);
    out.Write(data);
    out.Commit();
}

uint64_t ScanFile(const std::string& path, const std::string& what,
                  const std::function<void(const uint8_t* data, size_t size)>& each) {
    // Looked at before it is opened: opening a FIFO would wait for a writer
    // for ever, and a device never ends.
    std::error_code error;
    // The error_code form does not throw. For a missing path the error is set, the check below is
    // skipped, and fopen reports the reason.
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::directory)
        throw PackError(what + " '" + path + "' is a folder, not a file");
    if (!error && type != fs::file_type::regular)
        throw PackError(what + " '" + path + "' is not a regular file (" +
                        (type == fs::file_type::fifo     ? "a FIFO"
                         : type == fs::file_type::socket ? "a socket"
                                                         : "a device") +
                        "); name the file itself");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw PackError(what + " '" + path + "' cannot be opened: " + std::strerror(errno));
    static const size_t kPiece = 1 << 20;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPiece]);
    uint64_t size = 0;
    size_t got;
    // The size is checked before `each` sees the piece, so no data past 4 GiB is handed on.
    while ((got = std::fread(buffer.get(), 1, kPiece, file)) > 0) {
        size += got;
        if (size > kLargestPackageFile) {
            std::fclose(file);
            throw PackError(what + " '" + path +
                            "' is larger than 4 GiB, which a package cannot hold");
        }
        try {
            each(buffer.get(), got);
        } catch (...) {
            std::fclose(file);
            throw;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw PackError(what + " '" + path + "' cannot be read");
    return size;
}

Bytes ReadWholeFile(const std::string& path, const std::string& what) {
    Bytes data;
    // One allocation for the usual case; large files would otherwise be copied
    // again each time the buffer grows.
    std::error_code error;
    // The size is only a hint for the reservation. If it fails or the file changes size, ScanFile
    // still decides the content and the limit.
    const uintmax_t expected = fs::file_size(path, error);
    if (!error && expected <= kLargestPackageFile && expected <= data.max_size())
        data.reserve(static_cast<size_t>(expected));
    ScanFile(path, what, [&data](const uint8_t* piece, size_t size) {
        data.insert(data.end(), piece, piece + size);
    });
    return data;
}

}  // namespace kpack
