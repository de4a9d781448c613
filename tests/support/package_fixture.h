// Small setup packages for tests, assembled chunk by chunk so that a test can
// place exactly the bytes it needs (markers in odd places, damaged frames, cut
// files) around an otherwise valid package.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/pack/config_record.h"
#include "tools/pack/container_writer.h"
#include "tools/pack/variant_record.h"

namespace fixture {

using kpack::Bytes;

// A variant named `product` whose section 7 holds the installer title (7, 0)
// and the incomplete-package text (7, 31); `folder` is its default folder.
kpack::VariantRecordInput MinimalVariant(const std::string& product = "Fixture Product",
                                         const std::string& folder = "C:\\Fixture");
kpack::ConfigRecordInput MinimalConfig(uint32_t configFlags = 0);

// Builds a whole package file around a chunk stream.
struct PackageBuilder {
    Bytes stub;  // bytes before the marker (zero padding by default)
    uint32_t markerOffset = 1020;
    Bytes chunks;   // the chunk stream without the end record
    Bytes archive;  // the archive after the end record

    PackageBuilder& Config(const kpack::ConfigRecordInput& config,
                           kpack::Method method = kpack::Method::kZlib);
    PackageBuilder& Variant(const kpack::VariantRecordInput& variant,
                            kpack::Method method = kpack::Method::kZlib);
    PackageBuilder& Chunk(uint16_t id, const Bytes& data,
                          kpack::Method method = kpack::Method::kStored);
    PackageBuilder& RawChunk(uint16_t id, uint16_t flags, const Bytes& body);
    // The complete file: stub, padding, marker, chunks, end record, archive.
    Bytes Build() const;
    // Offset in Build() of the end record's u32 (the archive starts 4 bytes later).
    size_t ArchiveLengthOffset() const;
};

// A package with one configuration and one variant, ready to load.
PackageBuilder MinimalPackage(uint32_t configFlags = 0);

Bytes Text(const std::string& s);  // the string's bytes with its terminator
// The smallest bytes that pass for a program image where one is required (the
// uninstaller chunk): "MZ", a DOS header pointing at "PE\0\0" and a file
// header, then `tail`. Nothing a system would run.
Bytes ProgramImage(const std::string& tail = "");
void WriteFile(const std::string& path, const Bytes& bytes);
// `n` bytes that no compressor shrinks, the same for the same seed.
Bytes RandomBytes(size_t n, unsigned seed);
// A decompression sink that appends what it is given to the Bytes at `sink`.
bool AppendToBytes(void* sink, const void* data, uint32_t length);

}  // namespace fixture
