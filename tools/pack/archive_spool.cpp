/*
 * Keeps the archive bytes either in memory_ or in a temp file beside the output; every method
 * chooses the mode by whether file_ is null. size_ holds the length in both modes. In file mode,
 * Truncate, Read and CopyTo each move the file position back to size_, so the next Append
 * continues at the end. A failing temp file throws PackError through Fail, while CopyTo reports a
 * failed write to the caller's output by returning false.
 */
#include "tools/pack/archive_spool.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"

namespace kpack {

ArchiveSpool::ArchiveSpool() = default;

ArchiveSpool::ArchiveSpool(const std::string& path)
    : path_(TempNameBeside(path, "archive")), named_(path) {
    file_ = std::fopen(path_.c_str(), "w+b");
    if (!file_) Fail("create");
    // A 1 MiB stdio buffer, so that the many small appends do not each reach the disk.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

ArchiveSpool::~ArchiveSpool() {
    if (!file_) return;
    std::fclose(file_);
    // The temp file is closed before it is removed; an in-memory spool has nothing to clean up.
    std::remove(path_.c_str());
}

void ArchiveSpool::Fail(const char* doing) const {
    // errno is read when the exception is built, so Fail must be called straight after the call
    // that failed.
    throw PackError(named_ + ": cannot " + doing + " the temp file of the archive " + path_ +
                    ": " + std::strerror(errno));
}

void ArchiveSpool::Append(const uint8_t* data, size_t size) {
    if (!file_) {
        memory_.insert(memory_.end(), data, data + size);
    } else if (size && std::fwrite(data, 1, size, file_) != size) {
        Fail("write");
    }
    size_ += size;
}

void ArchiveSpool::Truncate(uint64_t size) {
    // Truncate never grows the spool: a size equal to or above the current one changes nothing.
    if (size >= size_) return;
    size_ = size;
    if (!file_) {
        memory_.resize(static_cast<size_t>(size));
        return;
    }
    // Through the open file: Windows would refuse a second handle the change.
    if (std::fflush(file_) != 0) Fail("write");
#ifdef _WIN32
    if (_chsize_s(_fileno(file_), static_cast<__int64>(size)) != 0) Fail("shorten");
#else
    if (ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) Fail("shorten");
#endif
    // Moves back to the new end so that later appends follow the kept bytes.
    if (!SeekFile(file_, size)) Fail("seek in");
}

Bytes ArchiveSpool::Read(uint64_t offset, size_t length) {
    // In memory the range is not checked, so the caller has to keep offset + length within the
    // spool.
    if (!file_) return Bytes(memory_.begin() + offset, memory_.begin() + offset + length);
    Bytes out(length);
    // Buffered appends are flushed first so that the read sees them.
    if (std::fflush(file_) != 0) Fail("write");
    if (!SeekFile(file_, offset) || std::fread(out.data(), 1, length, file_) != length) Fail("read");
    if (!SeekFile(file_, size_)) Fail("seek in");
    return out;
}

bool ArchiveSpool::CopyTo(FILE* out, uint64_t length) {
    // A length of 0 skips fwrite and counts as success.
    if (!file_) return length == 0 || std::fwrite(memory_.data(), 1, length, out) == length;
    if (std::fflush(file_) != 0) Fail("write");
    if (!SeekFile(file_, 0)) Fail("seek in");
    Bytes buffer(1 << 20);
    for (uint64_t left = length; left > 0;) {
        // Copies in pieces of at most 1 MiB; 2.5 MiB goes over as 1, 1 and 0.5 MiB.
        const size_t piece = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
        if (std::fread(buffer.data(), 1, piece, file_) != piece) Fail("read");
        if (std::fwrite(buffer.data(), 1, piece, out) != piece) return false;
        left -= piece;
    }
    if (!SeekFile(file_, size_)) Fail("seek in");
    return true;
}

}  // namespace kpack
