/*
 * Computes zlib-compatible CRC-32 values and checks package files against the digest chunk's
 * per-file length and CRC. DigestFileCount checks the body's shape, and DigestOfFile then indexes
 * into it without bounds checks, so it must be called only after DigestFileCount has accepted the
 * body. CheckFileDigest streams the file through a heap buffer in blocks, feeds each block to
 * PackageCrc32, and reports progress and asks whether to stop between blocks.
 */
#include "package/package_digest.h"

#include "base/byte_order.h"
#include "base/memory.h"

namespace {

// Large enough that the system's reads, not the calls, set the pace; small
// enough that Cancel and the progress bar answer several times a second.
enum : uint32_t { kDigestBlockSize = 64 * 1024 };

uint32_t g_crcTable[256];

void MakeCrcTable() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in without a branch.
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        g_crcTable[n] = c;
    }
}

}  // namespace

uint32_t PackageCrc32(uint32_t crc, const uint8_t* bytes, size_t length) {
    // Entry 1 of the table is never zero once it is made.
    if (!g_crcTable[1]) MakeCrcTable();
    // Inverting on entry and exit lets a result be passed back in to continue the same CRC, with 0
    // starting a new one.
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) crc = g_crcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t DigestFileCount(const uint8_t* body, uint32_t length) {
    if (length < kDigestCountSize) return 0;
    const uint32_t count = ReadU32(body);
    // The count is capped before the exact-length test so count * 8 cannot overflow: 4096 records
    // need exactly 32772 bytes. Trailing or missing bytes make the test fail.
    if (count == 0 || count > kMaxDigestFiles ||
        length != kDigestCountSize + count * kDigestRecordSize)
        return 0;
    return count;
}

FileDigest DigestOfFile(const uint8_t* body, uint32_t k) {
    const uint8_t* record = body + kDigestCountSize + k * kDigestRecordSize;
    return {ReadU32(record), ReadU32(record + 4)};
}

DigestCheck CheckFileDigest(PackageFile file, uint32_t offset, FileDigest expected,
                            const DigestProgress* progress) {
    if (!SeekPackageFile(file, offset)) return kDigestShort;
    uint8_t* buffer = static_cast<uint8_t*>(AllocateBlock(kDigestBlockSize));
    if (!buffer) return kDigestNoMemory;
    DigestCheck result = kDigestMatches;
    uint32_t crc = 0, done = 0;
    while (done < expected.length) {
        const uint32_t left = expected.length - done;
        const uint32_t want = left < kDigestBlockSize ? left : kDigestBlockSize;
        const uint32_t got = ReadPackageFileUpTo(file, buffer, want);
        crc = PackageCrc32(crc, buffer, got);
        done += got;
        // A short read still adds the bytes that arrived to crc, but the result stays short
        // whatever they sum to.
        if (got < want) {
            result = kDigestShort;
            break;
        }
        if (progress && progress->advance) progress->advance(done, expected.length);
        if (progress && progress->stop && progress->stop()) {
            result = kDigestStopped;
            break;
        }
    }
    // Only a read that ran to the full length compares the CRC, so a stop or a short file is never
    // reported as a difference.
    if (result == kDigestMatches && crc != expected.crc) result = kDigestDiffers;
    FreeBlock(buffer);
    return result;
}
