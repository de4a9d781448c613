/*
 * Builds preview copies of a setup program by walking its chunk stream once per call. Walk opens
 * the file and notes where the stream starts and where each chunk's header begins and its body
 * ends. On the way it collects the pages of every variant text record it reads, then rereads the
 * file from offset 0 up to the last chunk's end. ListPreviewPages returns only those pages.
 * BuildPreviewSetup reassembles the stream from the noted places, with a new page preview record
 * in front.
 */
#include "tools/pack/preview_package.h"

#include "base/memory.h"
#include "package/chunk_walk.h"
#include "package/record_layout.h"
#include "package/variant_texts.h"
#include "tools/pack/pack_error.h"

namespace kpack {

namespace {

struct ChunkPlace {
    uint16_t id;
    uint32_t start;  // file offset of the header
    uint32_t end;    // file offset after the body
};

struct WalkedPackage {
    Bytes file;
    uint32_t streamStart = 0;
    std::vector<ChunkPlace> chunks;  // without the end record
    std::vector<PreviewPage> pages;
};

// The page types a variant text record lists, as the runtime reads them.
void AddPages(const uint8_t* record, uint32_t length, uint16_t variant,
              std::vector<PreviewPage>& pages) {
    // A record the variant text reader rejects adds no page, yet its variant has already taken an
    // index at the caller, so later variants keep their numbers.
    if (!PrepareVariantTexts(record, length)) return;
    const char* name = VariantString(record, variant_layout::variantName);
    const uint8_t* sequence = VariantPageSequence(record);
    for (uint32_t i = 0; sequence && i < variant_layout::pageSequenceCapacity; ++i) {
        if (sequence[i] == kPageSequenceEnd) break;
        // The sequence stops at its end marker or at its capacity, whichever comes first; a
        // missing variant name becomes an empty string.
        pages.push_back({variant, sequence[i], name ? name : ""});
    }
}

WalkedPackage Walk(const std::string& path) {
    WalkedPackage walked;
    PackageFile file = OpenPackageFile(path.c_str());
    if (!file) throw PackError("cannot open '" + path + "'");
    OwnedPackageFile owned(file);
    ChunkWalk walk;
    if (!StartChunkWalk(&walk, file)) throw PackError(path + ": no package in this file");
    walked.streamStart = walk.next;
    uint16_t variants = 0;
    for (;;) {
        const uint32_t start = walk.next;
        ChunkHeader header;
        uint32_t body = 0;
        const ChunkStep step = NextChunk(&walk, &header, &body);
        if (step == kStepEnd) break;
        if (step != kStepChunk) throw PackError(path + ": the package is cut or damaged");
        walked.chunks.push_back({header.id, start, body + header.size});
        // Only variant text records that are not passed over are read and numbered, but every
        // chunk, read or not, keeps its place for the copy.
        if (header.id != kChunkVariantTexts || IsPassedOver(header)) continue;
        uint8_t* data = nullptr;
        uint32_t length = 0;
        if (ReadChunkBody(file, header, walk.fileSize, &data, &length) != 0)
            throw PackError(path + ": a variant text record cannot be read");
        AddPages(data, length, variants++, walked.pages);
        FreeBlock(data);
    }
    // With no chunk the read stops at the stream's start; bytes past the last chunk, the end
    // record included, are never read into memory.
    const uint32_t end = walked.chunks.empty() ? walked.streamStart : walked.chunks.back().end;
    walked.file.resize(end);
    if (!SeekPackageFile(file, 0) || !ReadPackageFile(file, walked.file.data(), end))
        throw PackError(path + ": cannot read the file");
    return walked;
}

}  // namespace

std::vector<PreviewPage> ListPreviewPages(const std::string& path) { return Walk(path).pages; }

Bytes BuildPreviewSetup(const std::string& path, const PreviewPage& page) {
    const WalkedPackage walked = Walk(path);
    Bytes out(walked.file.begin(), walked.file.begin() + walked.streamStart);
    // Four bytes: the page type, a zero byte, then the variant index low byte first, so variant
    // 258 is stored as 0x02, 0x01.
    const Bytes record = {page.pageType, 0, static_cast<uint8_t>(page.variant & 0xFF),
                          static_cast<uint8_t>(page.variant >> 8)};
    AppendChunk(out, kChunkPagePreview, 0, record);
    // Without the archive the package's digest could never match, and only
    // the first chunk may be one: the copy leaves it out.
    for (const ChunkPlace& c : walked.chunks)
        if (c.id != kChunkPagePreview && c.id != kChunkPackageDigest)
            out.insert(out.end(), walked.file.begin() + c.start, walked.file.begin() + c.end);
    AppendEndRecord(out, {});
    return out;
}

}  // namespace kpack
