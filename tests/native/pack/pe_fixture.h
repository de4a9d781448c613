// Minimal PE images with a version resource, laid out the way linkers write
// them, for the version reader's tests.
#pragma once
#include <stdint.h>

#include "tools/pack/container_writer.h"

struct PeFixture {
    bool pe64 = false;
    uint32_t versionMs = 0x00010002;  // 1.2
    uint32_t versionLs = 0x00030004;  // .3.4
    uint16_t language = 0x0409;
    bool stringFileInfoFirst = true;  // a block the reader must step over
    bool withResource = true;
};

kpack::Bytes MinimalPe(const PeFixture& fixture);
