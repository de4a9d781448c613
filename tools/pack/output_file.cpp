#include "tools/pack/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

std::string TempNameBeside(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".kpack-" + std::to_string(KPACK_GETPID()) + "-" + std::to_string(counter++) +
           ".tmp";
}

}  // namespace

void WriteFileAtomically(const std::string& path, const Bytes& data) {
    const std::string temp = TempNameBeside(path);
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) throw PackError(path + ": cannot create the output: " + std::strerror(errno));
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    int writeError = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        throw PackError(path + ": cannot write the output: " + std::strerror(writeError));
    }
    std::error_code error;
    fs::rename(temp, path, error);
#ifdef _WIN32
    // Some runtimes refuse to rename over an existing file.
    if (error && fs::exists(path)) {
        std::error_code ignored;
        fs::remove(path, ignored);
        error.clear();
        fs::rename(temp, path, error);
    }
#endif
    if (error) {
        std::remove(temp.c_str());
        throw PackError(path + ": cannot move the finished output into place: " + error.message());
    }
}

Bytes ReadWholeFile(const std::string& path, const std::string& what) {
    // Looked at before it is opened: opening a FIFO would wait for a writer
    // for ever, and a device never ends.
    std::error_code error;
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
    Bytes data;
    // One allocation for the usual case; large files would otherwise be copied
    // again each time the buffer grows.
    const uintmax_t expected = fs::file_size(path, error);
    if (!error && expected <= kLargestPackageFile && expected <= data.max_size())
        data.reserve(static_cast<size_t>(expected));
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
        if (static_cast<uint64_t>(data.size()) > kLargestPackageFile) {
            std::fclose(file);
            throw PackError(what + " '" + path +
                            "' is larger than 4 GiB, which a package cannot hold");
        }
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw PackError(what + " '" + path + "' cannot be read");
    return data;
}

}  // namespace kpack
