// Reading the file that holds a setup package. The package reader is plain logic
// over a file, and it is built natively too (tests, fuzzing, the inspector), so
// it reaches the file only through these calls.
#pragma once
#include <stdint.h>

typedef void* PackageFile;  // a HANDLE on Windows, a FILE* elsewhere; 0 = none

PackageFile OpenPackageFile(const char* path);  // read access, sharing reads
// The same for a volume file that may lie on a disk the user has just put in:
// the name is looked up in its folder first, which makes the system notice
// the new disk.
PackageFile OpenVolumeFile(const char* path);
void ClosePackageFile(PackageFile file);
// Reads exactly `length` bytes; false on an error or a short read.
bool ReadPackageFile(PackageFile file, void* buffer, uint32_t length);
// Reads up to `length` bytes and returns how many were read.
uint32_t ReadPackageFileUpTo(PackageFile file, void* buffer, uint32_t length);
bool SeekPackageFile(PackageFile file, uint32_t offset);
uint32_t PackageFilePosition(PackageFile file);
// The size, limited to 4 GiB - 1: package offsets are 32-bit.
uint32_t PackageFileSize(PackageFile file);

// Closes the file it holds when it goes out of scope.
class OwnedPackageFile {
  public:
    explicit OwnedPackageFile(PackageFile file) : file_(file) {}
    ~OwnedPackageFile() { ClosePackageFile(file_); }
    OwnedPackageFile(const OwnedPackageFile&) = delete;
    OwnedPackageFile& operator=(const OwnedPackageFile&) = delete;

    PackageFile Get() const { return file_; }

  private:
    PackageFile file_;
};
