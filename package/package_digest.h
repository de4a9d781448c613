// The digest of a whole package (chunk kChunkPackageDigest), checked before
// the installation writes anything, so that a setup program damaged or cut
// short on its way to the user is refused as such instead of failing at the
// first damaged file, or writing what a damaged change list says.
//
// The chunk is the first after the marker, stored as it is (never
// compressed). Its body: u32 count of files (1, or the number of volumes),
// then per file a u32 length and the u32 CRC-32 (zlib's) of that many bytes:
//   file 0, the setup program or package file: the bytes that follow the
//           chunk up to the archive's last byte in that file (the chunks,
//           the end record and the archive); anything appended after them,
//           such as a signature's certificate table, is not covered;
//   file k, volume k (setup.D0k): the whole file, its u32 length included.
// A package whose bytes were cut into volumes after the digest was computed
// could never match, so the writer seals each volume as it is cut.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "package/package_file.h"

enum : uint32_t {
    kDigestCountSize = 4,
    kDigestRecordSize = 8,  // u32 length, u32 CRC-32
    // Far more volumes than a set of disks has; a count beyond it is damage.
    kMaxDigestFiles = 4096,
};

struct FileDigest {
    uint32_t length;
    uint32_t crc;
};

// CRC-32 of `length` bytes continuing from `crc` (0 to start): zlib's
// crc32(), whose 8 KB of tables the runtime does without (a 1 KB table made
// on first use).
uint32_t PackageCrc32(uint32_t crc, const uint8_t* bytes, size_t length);

// The number of files the body records, or 0 when the body is not a
// well-formed table.
uint32_t DigestFileCount(const uint8_t* body, uint32_t length);
// Record `k` of a body that passed DigestFileCount.
FileDigest DigestOfFile(const uint8_t* body, uint32_t k);

enum DigestCheck : int {
    kDigestMatches = 0,
    kDigestDiffers = 1,    // the bytes are there but not the ones sealed
    kDigestShort = 2,      // the file ends before the recorded length
    kDigestStopped = 3,    // the caller's stop() said so
    kDigestNoMemory = 4,
};

// Called as the check goes: `done` of `total` bytes read; stop() is asked
// after each block and ends the check when true. Either may be null.
struct DigestProgress {
    void (*advance)(uint32_t done, uint32_t total);
    bool (*stop)();
};

// Reads `expected.length` bytes of `file` from `offset` in blocks and
// compares their CRC-32. The file position is left wherever the reading
// ended.
DigestCheck CheckFileDigest(PackageFile file, uint32_t offset, FileDigest expected,
                            const DigestProgress* progress);
