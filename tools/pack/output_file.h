// Writing an output file so that it is either complete or absent: the bytes go
// to a temp file in the same folder, which is renamed over the output only when
// everything was written. On failure the temp file is removed.
#pragma once
#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "tools/pack/container_writer.h"

namespace kpack {

void WriteFileAtomically(const std::string& path, const Bytes& data);

// The same, written piece by piece: nothing shows at `path` until Commit(),
// and an output destroyed uncommitted (an error on the way) removes its temp
// file. Every call throws PackError naming `path`.
class AtomicOutputFile {
  public:
    explicit AtomicOutputFile(const std::string& path);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    void Write(const uint8_t* data, size_t size);
    void Write(const Bytes& data) { Write(data.data(), data.size()); }
    // For copying large data in without a buffer of the caller's: a false
    // return from the copy (errno set) is reported as a write failure.
    FILE* Stream() { return file_; }
    [[noreturn]] void FailWriting(int error);
    void Commit();

  private:
    std::string path_, temp_;
    FILE* file_ = nullptr;
};

// A name for a temp file beside `path`, unique within this process and
// among processes.
std::string TempNameBeside(const std::string& path, const char* kind = "tmp");

// Moves to a 64-bit offset; false when the system refuses.
bool SeekFile(FILE* file, uint64_t offset);

// Reads a whole file; throws PackError with `what` naming it in the message.
Bytes ReadWholeFile(const std::string& path, const std::string& what);
// Reads a file piece by piece, handing each to `each`; returns its size. Refuses
// what ReadWholeFile refuses, with the same messages.
uint64_t ScanFile(const std::string& path, const std::string& what,
                  const std::function<void(const uint8_t* data, size_t size)>& each);

}  // namespace kpack
