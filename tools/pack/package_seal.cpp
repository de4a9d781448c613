/*
 * Fills in the digest chunk that sits right after a package's marker, whose records each hold a
 * length and a CRC of bytes that follow that chunk. SealPackage covers the single-file case: one
 * record over the rest of the chunk bytes and the spooled archive, read back in pieces.
 * SealedVolumes rebuilds the chunk with one record per volume and re-splits until the record count
 * equals the volume count. Both find the chunk through DigestFiles, so the digest chunk must come
 * first in the bytes they are given.
 */
#include "tools/pack/package_seal.h"

#include <algorithm>
#include <stdexcept>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/package_digest.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/volume_set.h"

namespace kpack {

namespace {

// The digest chunk's place in a package: right after the marker.
const size_t kDigestBodyAt = kMarkerLength + kChunkHeaderSize;
// Read back from the spool in pieces, so that memory does not grow with it.
const size_t kSealReadSize = 4 * 1024 * 1024;

// The count field followed by one fixed-size record per file; AppendDigestChunk and every
// "covered" offset rely on this same size.
size_t DigestBodySize(uint32_t files) { return kDigestCountSize + files * kDigestRecordSize; }

// The files recorded by the digest chunk at the start of `package`.
uint32_t DigestFiles(const Bytes& package) {
    // Checks the chunk id just after the marker and that the count is present, so bytes without
    // the digest chunk first fail instead of being read out of range.
    if (package.size() < kDigestBodyAt + kDigestCountSize ||
        ReadU16(package.data() + kMarkerLength) != kChunkPackageDigest)
        throw std::logic_error("the package does not start with its digest chunk");
    return ReadU32(package.data() + kDigestBodyAt);
}

void WriteRecord(uint8_t* body, uint32_t k, uint32_t length, uint32_t crc) {
    // Record k starts after the count; its length comes first, then its CRC 4 bytes on.
    uint8_t* record = body + kDigestCountSize + k * kDigestRecordSize;
    WriteU32(record, length);
    WriteU32(record + 4, crc);
}

uint32_t Crc(const Bytes& bytes, size_t from) {
    // CRC from `from` to the end, started from 0; `from` must not exceed the size.
    return PackageCrc32(0, bytes.data() + from, bytes.size() - from);
}

}  // namespace

void AppendDigestChunk(Bytes& out, uint32_t files) {
    Bytes body(DigestBodySize(files));
    WriteU32(body.data(), files);
    AppendChunk(out, kChunkPackageDigest, 0, body);
}

void SealPackage(Bytes& chunks, ArchiveSpool& archive) {
    // `covered` is the end of the digest chunk, which is left out of its own CRC because its
    // records are written after it is computed.
    const size_t covered = kDigestBodyAt + DigestBodySize(DigestFiles(chunks));
    uint32_t crc = PackageCrc32(0, chunks.data() + covered, chunks.size() - covered);
    // The CRC continues through the archive in kSealReadSize pieces: a 10 MiB archive is read as
    // 4, 4 and 2 MiB.
    for (uint64_t at = 0; at < archive.Size(); at += kSealReadSize) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kSealReadSize, archive.Size() - at));
        const Bytes piece = archive.Read(at, length);
        crc = PackageCrc32(crc, piece.data(), piece.size());
    }
    const uint64_t length = chunks.size() - covered + archive.Size();
    // A record's length field is 32 bits, so a larger covered size is refused.
    if (length > 0xFFFFFFFFu) throw std::runtime_error("package larger than 4 GiB");
    WriteRecord(chunks.data() + kDigestBodyAt, 0, static_cast<uint32_t>(length), crc);
}

std::vector<Bytes> SealedVolumes(const Bytes& prefix, const Bytes& package, uint64_t volumeSize) {
    // Where the chunks after the digest chunk begin in `package`, whatever record count it was
    // built with.
    const size_t rest = kDigestBodyAt + DigestBodySize(DigestFiles(package));
    // More records make the first piece longer, which can take one more
    // piece; the count only grows, so this ends.
    uint32_t files = 1;
    for (;;) {
        // Each try rebuilds prefix, marker, a zeroed digest chunk of `files` records and the
        // remaining chunks.
        Bytes file = prefix;
        file.insert(file.end(), package.begin(), package.begin() + kMarkerLength);
        AppendDigestChunk(file, files);
        file.insert(file.end(), package.begin() + rest, package.end());
        const size_t packageSize = file.size() - prefix.size();
        std::vector<Bytes> pieces = SplitIntoVolumes(file, packageSize, volumeSize);
        if (pieces.size() > kMaxDigestFiles)
            throw PackError("a volume size of " + std::to_string(volumeSize) + " bytes makes " +
                            std::to_string(pieces.size()) + " volumes, more than the " +
                            std::to_string(kMaxDigestFiles) +
                            " a package can check; choose a larger volume size");
        // For example, starting at 1 record a split gives 3 pieces; the retry uses 3 records, and
        // if those extra bytes push the data into a 4th piece, it retries with 4.
        if (pieces.size() != files) {
            files = static_cast<uint32_t>(pieces.size());
            continue;
        }
        // Record 0 covers the first piece after its digest chunk; each later record covers a whole
        // piece.
        uint8_t* body = pieces[0].data() + prefix.size() + kDigestBodyAt;
        const size_t covered = prefix.size() + kDigestBodyAt + DigestBodySize(files);
        WriteRecord(body, 0, static_cast<uint32_t>(pieces[0].size() - covered),
                    Crc(pieces[0], covered));
        for (uint32_t k = 1; k < files; ++k)
            WriteRecord(body, k, static_cast<uint32_t>(pieces[k].size()), Crc(pieces[k], 0));
        return pieces;
    }
}

}  // namespace kpack
