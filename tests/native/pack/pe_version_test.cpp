#include <gtest/gtest.h>

#include "tests/native/pack/pe_fixture.h"
#include "tools/pack/pe_version.h"

namespace {

TEST(PeVersion, ReadsVersionAndLanguageFromBothImageKinds) {
    for (bool pe64 : {false, true}) {
        PeFixture fixture;
        fixture.pe64 = pe64;
        fixture.versionMs = 0x00050006;
        fixture.versionLs = 0x00070008;
        fixture.language = 0x0407;
        kpack::VersionBlock v = kpack::ReadPeVersion(MinimalPe(fixture));
        EXPECT_EQ(v.versionMs, 0x00050006u) << "pe64 " << pe64;
        EXPECT_EQ(v.versionLs, 0x00070008u) << "pe64 " << pe64;
        EXPECT_EQ(v.language, 0x0407u) << "pe64 " << pe64;
    }
}

TEST(PeVersion, FindsTheTranslationWithOrWithoutAStringBlockBeforeIt) {
    PeFixture fixture;
    fixture.stringFileInfoFirst = false;
    EXPECT_EQ(kpack::ReadPeVersion(MinimalPe(fixture)).language, 0x0409u);
}

TEST(PeVersion, FilesWithoutVersionGiveZero) {
    PeFixture noResource;
    noResource.withResource = false;
    const kpack::Bytes cases[] = {
        {},
        kpack::Bytes{'h', 'e', 'l', 'l', 'o'},
        MinimalPe(noResource),
    };
    for (const kpack::Bytes& data : cases) {
        kpack::VersionBlock v = kpack::ReadPeVersion(data);
        EXPECT_EQ(v.versionMs, 0u);
        EXPECT_EQ(v.versionLs, 0u);
        EXPECT_EQ(v.language, 0u);
    }
}

// A cut image must never be read past its end (the sanitizer builds catch a
// stray read); whatever it yields, it must not be the full answer by luck of
// reading beyond the data.
TEST(PeVersion, CutImagesAreReadSafely) {
    const kpack::Bytes whole = MinimalPe(PeFixture{});
    for (size_t size = 0; size < whole.size(); ++size) {
        kpack::Bytes cut(whole.begin(), whole.begin() + size);
        kpack::VersionBlock v = kpack::ReadPeVersion(cut);
        if (size < 0x258 + 92) {  // the fixed information is not complete
            EXPECT_EQ(v.versionMs, 0u) << size;
        }
    }
}

}  // namespace
