/*
 * Builds test packages from a configuration record, a variant record, raw chunks and an archive.
 * MinimalVariant and MinimalConfig give the record inputs, and the PackageBuilder methods encode
 * them and append each as a chunk to `chunks`. Build then lays out the file in a fixed order: the
 * stub, zero padding up to markerOffset, the marker, the chunks, the end record and the archive.
 * ArchiveLengthOffset repeats that arithmetic without building the file. The other helpers make
 * small byte images, files, seeded random data and a decompression sink.
 */
#include "tests/support/package_fixture.h"

#include <stdio.h>

#include <random>
#include <stdexcept>

#include "package/chunk_ids.h"

namespace fixture {

kpack::VariantRecordInput MinimalVariant(const std::string& product, const std::string& folder) {
    kpack::VariantRecordInput v;
    v.productName = product;
    v.variantName = product + " (standard)";
    v.defaultFolder = folder;
    v.pageSequence = {0, 3, 5, 6};
    // Section 7 gets 36 entries so that indexes 0 and 31 exist; every other entry stays an empty
    // string.
    v.sections[7].resize(36);
    v.sections[7][0] = product + " Setup";
    v.sections[7][31] = "This file contains invalid data.";
    // Section 8 holds seven button texts in this order.
    v.sections[8] = {"< &Back", "&Next >", "E&xit", "&Start", "OK", "&Cancel", "&Restart"};
    return v;
}

kpack::ConfigRecordInput MinimalConfig(uint32_t configFlags) {
    kpack::ConfigRecordInput c;
    c.configFlags = configFlags;
    return c;
}

PackageBuilder& PackageBuilder::Config(const kpack::ConfigRecordInput& config,
                                       kpack::Method method) {
    // The record is encoded first and then framed as a data chunk with `method`, which is zlib by
    // default.
    kpack::AppendDataChunk(chunks, kChunkConfig, method, kpack::BuildConfigRecord(config));
    return *this;
}

PackageBuilder& PackageBuilder::Variant(const kpack::VariantRecordInput& variant,
                                        kpack::Method method) {
    kpack::AppendDataChunk(chunks, kChunkVariantTexts, method, kpack::BuildVariantRecord(variant));
    return *this;
}

PackageBuilder& PackageBuilder::Chunk(uint16_t id, const Bytes& data, kpack::Method method) {
    kpack::AppendDataChunk(chunks, id, method, data);
    return *this;
}

// Skips AppendDataChunk, so `flags` and `body` go in exactly as given; tests use this to write
// frames no encoder would produce.
PackageBuilder& PackageBuilder::RawChunk(uint16_t id, uint16_t flags, const Bytes& body) {
    kpack::AppendChunk(chunks, id, flags, body);
    return *this;
}

Bytes PackageBuilder::Build() const {
    Bytes out = stub;
    // A stub shorter than markerOffset is zero-padded so the marker lands at markerOffset. A
    // longer stub is kept whole and the marker follows it. With the default empty stub, the marker
    // starts at 1020.
    if (out.size() < markerOffset) out.resize(markerOffset, 0);
    kpack::AppendMarker(out);
    out.insert(out.end(), chunks.begin(), chunks.end());
    kpack::AppendEndRecord(out, archive);
    return out;
}

size_t PackageBuilder::ArchiveLengthOffset() const {
    size_t start = stub.size() < markerOffset ? markerOffset : stub.size();
    // This must follow Build's layout: the start, the marker, the chunks so far, and the end
    // record's header of kChunkHeaderSize bytes, which its u32 follows. With an empty stub this is
    // 1020 + kMarkerLength + chunks.size() + kChunkHeaderSize.
    return start + kMarkerLength + chunks.size() + kChunkHeaderSize;
}

PackageBuilder MinimalPackage(uint32_t configFlags) {
    PackageBuilder b;
    b.Config(MinimalConfig(configFlags)).Variant(MinimalVariant());
    b.archive = Text("archive bytes");
    return b;
}

// Appends a zero byte so that readers of C strings stop at the end of the text.
Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes ProgramImage(const std::string& tail) {
    // Reserved whole before it grows, which also quiets the cross compiler's
    // bounds warning on the insert below.
    Bytes image;
    image.reserve(0x40 + 4 + 20 + tail.size());
    // 0x40 covers the DOS header, 4 covers "PE" and its two zero bytes, and 20 is the file header.
    // Every byte starts at zero.
    image.resize(0x40 + 4 + 20, 0);
    image[0] = 'M';
    image[1] = 'Z';
    // The u32 at 0x3C gives the offset of the PE signature.
    image[0x3C] = 0x40;  // where the PE header starts
    image[0x40] = 'P';
    image[0x41] = 'E';
    image.insert(image.end(), tail.begin(), tail.end());
    return image;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    // The byte count is taken before fclose so the file is closed even on a short write, which
    // then throws.
    size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    if (written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    // Only the low byte of each generator output is kept, so one seed always gives the same bytes.
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Always returns true. `sink` must point at a Bytes.
bool AppendToBytes(void* sink, const void* data, uint32_t length) {
    auto* out = static_cast<Bytes*>(sink);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + length);
    return true;
}

}  // namespace fixture
