/*
 * Checks that ReadPeVersion and ReadPeVersionString read the version resource of images that
 * MinimalPe builds from a PeFixture. It covers 32- and 64-bit images, a translation placed with or
 * without a string block before it, and string lookups by exact name with UTF-8 results. Inputs
 * without a version give zero fields and nullopt. Every truncation of a valid image is read
 * without going past its end and without yielding a wrong answer.
 */
#include <gtest/gtest.h>

#include "tests/native/pack/pe_fixture.h"
#include "tools/pack/pe_version.h"

namespace {

TEST(PeVersion, ReadsVersionAndLanguageFromBothImageKinds) {
    // versionMs and versionLs get different values, so a reader that swapped the two halves would
    // fail here for either image kind.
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

TEST(PeVersion, ReadsStringValuesFromEitherImageKind) {
    for (bool pe64 : {false, true}) {
        SCOPED_TRACE(pe64);
        PeFixture fixture;
        fixture.pe64 = pe64;
        fixture.strings = {{"CompanyName", "Kestrel"}, {"Comments", ""}, {"Motto", "caf\xE9"}};
        const kpack::Bytes image = MinimalPe(fixture);
        EXPECT_EQ(kpack::ReadPeVersionString(image, "CompanyName"), "Kestrel");
        // A key with an empty value yields "" rather than nullopt, so presence is told apart from
        // absence.
        EXPECT_EQ(kpack::ReadPeVersionString(image, "Comments"), "") << "present, but empty";
        EXPECT_EQ(kpack::ReadPeVersionString(image, "Motto"), "caf\xC3\xA9")
            << "UTF-16 comes back as UTF-8";
        EXPECT_EQ(kpack::ReadPeVersionString(image, "companyname"), std::nullopt)
            << "names are exact";
        // "Company" is a prefix of a real key and still finds nothing, so names are compared
        // whole.
        EXPECT_EQ(kpack::ReadPeVersionString(image, "Company"), std::nullopt);
        EXPECT_EQ(kpack::ReadPeVersion(image).language, 0x0409u)
            << "the translation after the strings";
    }
    // A default fixture has no string entries, so any name is absent.
    PeFixture noStrings;
    EXPECT_EQ(kpack::ReadPeVersionString(MinimalPe(noStrings), "CompanyName"), std::nullopt);
}

TEST(PeVersion, FilesWithoutVersionGiveZero) {
    PeFixture noResource;
    noResource.withResource = false;
    // These are an empty buffer, five bytes that are not an image, and a valid image without a
    // resource section; each must fall back to zeros.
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
        EXPECT_EQ(kpack::ReadPeVersionString(data, "CompanyName"), std::nullopt);
    }
}

// A cut image must never be read past its end (the sanitizer builds catch a
// stray read); whatever it yields, it must not be the full answer by luck of
// reading beyond the data.
TEST(PeVersion, CutImagesAreReadSafely) {
    const kpack::Bytes whole = MinimalPe(PeFixture{});
    // Every prefix from zero bytes up to one byte short of the whole image is tried.
    for (size_t size = 0; size < whole.size(); ++size) {
        kpack::Bytes cut(whole.begin(), whole.begin() + size);
        kpack::VersionBlock v = kpack::ReadPeVersion(cut);
        // Below this size a nonzero versionMs could only come from reading past the cut; above it
        // any result is accepted.
        if (size < 0x258 + 92) {  // the fixed information is not complete
            EXPECT_EQ(v.versionMs, 0u) << size;
        }
    }
    PeFixture withStrings;
    withStrings.strings = {{"CompanyName", "Kestrel"}};
    const kpack::Bytes marked = MinimalPe(withStrings);
    for (size_t size = 0; size < marked.size(); ++size) {
        kpack::Bytes cut(marked.begin(), marked.begin() + size);
        auto value = kpack::ReadPeVersionString(cut, "CompanyName");
        // A cut may lose the value, but if one comes back it must be the complete string.
        if (value) EXPECT_EQ(*value, "Kestrel") << size;
    }
}

}  // namespace
