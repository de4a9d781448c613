// Minimal PE images with a version resource, laid out the way linkers write
// them, for the version reader's and the stub check's tests.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/pack/container_writer.h"

struct PeFixture {
    bool pe64 = false;
    uint32_t versionMs = 0x00010002;  // 1.2
    uint32_t versionLs = 0x00030004;  // .3.4
    uint16_t language = 0x0409;
    bool stringFileInfoFirst = true;  // a block the reader must step over
    bool withResource = true;
    // Name and value pairs of the StringFileInfo block's one string table (with
    // stringFileInfoFirst); each byte of a value becomes one UTF-16 unit.
    std::vector<std::pair<std::string, std::string>> strings;
    uint32_t resourceSectionSize = 0x200;  // raw and virtual; the image ends with it
    bool library = false;                  // marked as a DLL rather than a program
    // Ordinals exported (base 1, gaps left empty), from a table at the end of
    // the section.
    std::vector<uint16_t> exportOrdinals;
};

kpack::Bytes MinimalPe(const PeFixture& fixture);

// A stub that passes for the Kestrel runtime: a minimal PE image whose version
// resource carries the runtime's mark: 880 bytes (small enough to need padding
// before the marker), or filled up to `size` bytes.
kpack::Bytes RuntimeLikeStub(size_t size = 0, bool pe64 = false);

// `image` with the alignments and sizes that the resource rewriter reads set
// as a linker would set them (the fixtures above leave them at zero).
kpack::Bytes Aligned(kpack::Bytes image);

// The image checksum of the PE format: the file's 16-bit words summed with
// end-around carry, its own field (at `field`) left out, plus the file's
// length.
uint32_t ImageChecksum(const kpack::Bytes& image, uint32_t field);
