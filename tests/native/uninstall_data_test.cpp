// A variant's uninstall data is copied unchanged into the uninstall log, so the
// loader accepts it only as whole sections without an end record among them.
#include <gtest/gtest.h>

#include "package/chunk_ids.h"
#include "package/section_stream.h"
#include "package/setup_package.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"

using fixture::Bytes;

namespace {

// An 8-byte header (a 16-bit little-endian tag, two zero bytes, then the 32-bit size), followed by
// bodyBytes bytes of 0xAB. The size and the body length are given separately so that they can be
// made to disagree.
Bytes Section(uint16_t tag, uint32_t size, uint32_t bodyBytes) {
    Bytes s = {static_cast<uint8_t>(tag),
               static_cast<uint8_t>(tag >> 8),
               0,
               0,
               static_cast<uint8_t>(size),
               static_cast<uint8_t>(size >> 8),
               static_cast<uint8_t>(size >> 16),
               static_cast<uint8_t>(size >> 24)};
    s.resize(s.size() + bodyBytes, 0xAB);
    return s;
}

// Concatenates the parts in the order given.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct StreamCase {
    const char* name;
    Bytes data;
    bool sound;
};

TEST(UninstallData, OnlyWholeSectionsWithoutAnEndRecordAreCopied) {
    const StreamCase cases[] = {
        {"no sections", {}, true},
        {"one section of 12 bytes", Section(kSectionVariantUninstall, 12, 12), true},
        {"two sections, one empty",
         Join({Section(kSectionVariantUninstall, 0, 0), Section(0x1299, 3, 3)}), true},
        {"a cut header", Bytes{0x3A, 0x12, 0, 0, 4}, false},
        {"a body shorter than its size", Section(kSectionVariantUninstall, 12, 11), false},
        {"bytes after the last section",
         Join({Section(kSectionVariantUninstall, 2, 2), Bytes{1, 2}}), false},
        {"a size that wraps around", Section(kSectionVariantUninstall, 0xFFFFFFF8u, 4), false},
        {"an end record", Join({Section(kSectionVariantUninstall, 1, 1), Section(kChunkEnd, 0, 0)}),
         false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream check is tested directly, and then again through a full package load.
        EXPECT_EQ(IsSectionStream(c.data.data(), static_cast<uint32_t>(c.data.size())), c.sound);

        // A minimal package carrying this data as its uninstall chunk must load exactly when the
        // data is sound.
        fixture::PackageBuilder b = fixture::MinimalPackage();
        b.Chunk(kChunkUninstallData, c.data);
        fixture::RunFixture run;
        const bool loaded = run.Load(b.Build());
        // An empty chunk is passed over before it is read: nothing to keep.
        EXPECT_EQ(loaded, c.sound);
        // A loaded package keeps the whole chunk, every byte of it, for the first variant.
        if (loaded) EXPECT_EQ(g_package.variants[0].uninstallData.length, c.data.size());
    }
}

}  // namespace
