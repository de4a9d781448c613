// The resource rewriter: the vendor's version texts and icon go into a
// program, which stays a valid image that the version reader, the stub check
// and (for the real runtimes) the loader's view of its sections agree on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "package/runtime_mark.h"
#include "tests/native/pack/pe_fixture.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_resources.h"
#include "tools/pack/pe_version.h"

namespace {

using kpack::Bytes;

// A one-image icon file: its 16x16 bitmap is only a header and a marker byte,
// enough for the rewriter, which copies images as they are.
Bytes IconFile(uint8_t marker, uint8_t width = 16) {
    // An icon file header with one directory entry: the given width and height, one plane and 32
    // bits per pixel. Its size and offset fields are appended below.
    Bytes file = {0, 0, 1, 0, 1, 0, width, width, 0, 0, 1, 0, 32, 0};
    // 44 bytes: a header-size field of 40 at the start and the marker in the last byte, which lets
    // a test find the image again.
    Bytes image(44, 0);
    WriteU32(image.data(), 40);
    image[43] = marker;
    uint8_t field[4];
    WriteU32(field, static_cast<uint32_t>(image.size()));
    file.insert(file.end(), field, field + 4);
    // The image follows the 6-byte header and the 16-byte entry, so it starts at offset 22.
    WriteU32(field, 22);
    file.insert(file.end(), field, field + 4);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

kpack::ProgramIdentity Vendor() {
    kpack::ProgramIdentity id;
    id.productName = "Acme Writer";
    id.version = "2.5.1 beta";
    id.publisher = "Acme Ltd";
    id.copyright = "\xC2\xA9 2026 Acme Ltd";  // a non-ASCII sign survives
    id.description = "Acme Writer setup";
    return id;
}

// An empty icon passes no images, so only the version texts change.
Bytes Rewritten(const Bytes& program, const kpack::ProgramIdentity& id, const Bytes& icon) {
    std::vector<kpack::Resource> resources = kpack::ReadResources(program);
    kpack::SetProgramIdentity(
        resources, id, icon.empty() ? std::vector<kpack::IconImage>{} : kpack::ReadIconFile(icon));
    return kpack::WithResources(program, resources);
}

void ExpectVendorTexts(const Bytes& image) {
    EXPECT_EQ(kpack::ReadPeVersionString(image, "ProductName"), "Acme Writer");
    EXPECT_EQ(kpack::ReadPeVersionString(image, "CompanyName"), "Acme Ltd");
    EXPECT_EQ(kpack::ReadPeVersionString(image, "LegalCopyright"), "\xC2\xA9 2026 Acme Ltd");
    EXPECT_EQ(kpack::ReadPeVersionString(image, "FileDescription"), "Acme Writer setup");
    EXPECT_EQ(kpack::ReadPeVersionString(image, "ProductVersion"), "2.5.1 beta");
    const kpack::VersionBlock fixed = kpack::ReadPeVersion(image);
    EXPECT_EQ(fixed.versionMs, 0x00020005u);
    EXPECT_EQ(fixed.versionLs, 0x00010000u);
}

// Matches only resources whose type is numeric (no text name) and returns the first one.
const kpack::Resource* Find(const std::vector<kpack::Resource>& resources, uint32_t type) {
    for (const kpack::Resource& r : resources)
        if (r.type.text.empty() && r.type.id == type) return &r;
    return nullptr;
}

// Runs on both a 32-bit and a 64-bit stub, since the optional header layouts differ.
TEST(PeResources, TheVendorsTextsReplaceOursAndTheRuntimesMarkStays) {
    for (bool pe64 : {false, true}) {
        SCOPED_TRACE(pe64 ? "x86_64" : "i686");
        const Bytes stub = Aligned(RuntimeLikeStub(0, pe64));
        const Bytes branded = Rewritten(stub, Vendor(), {});
        ExpectVendorTexts(branded);
        EXPECT_EQ(kpack::ReadPeVersionString(branded, KESTREL_RUNTIME_MARK), "0.1.0");
        // CheckStub returns an empty string when it accepts the image.
        EXPECT_EQ(kpack::CheckStub(branded), "");
        // Unchanged resources are laid out to the same bytes again.
        const std::vector<kpack::Resource> again = kpack::ReadResources(branded);
        // Reading and writing back unchanged resources must give identical bytes, so the layout is
        // deterministic.
        EXPECT_EQ(kpack::WithResources(branded, again), branded);
        // Texts the vendor leaves empty leave no "Kestrel" behind.
        kpack::ProgramIdentity nameOnly;
        nameOnly.productName = "Acme";
        // Positional initialization of PeFixture: pe64, versionMs 1, versionLs 2, language 0x409,
        // StringFileInfo first, with a resource, and two strings.
        const Bytes plain = Rewritten(
            Aligned(MinimalPe(PeFixture{pe64,
                                        1,
                                        2,
                                        0x409,
                                        true,
                                        true,
                                        {{"CompanyName", "Kestrel"}, {"Comments", "kept"}}})),
            nameOnly, {});
        // A text the identity leaves empty is removed, not kept from the program. The fixed
        // version falls to zero because nameOnly has no version, replacing the fixture's 1.
        EXPECT_EQ(kpack::ReadPeVersionString(plain, "CompanyName"), std::nullopt);
        EXPECT_EQ(kpack::ReadPeVersionString(plain, "Comments"), "kept");
        EXPECT_EQ(kpack::ReadPeVersion(plain).versionMs, 0u);
    }
}

// The icon group keeps its name (the program loads its icon by it); its
// images are the icon file's, numbered anew.
TEST(PeResources, TheIconFilesImagesReplaceTheProgramsIcon) {
    const Bytes stub = Aligned(RuntimeLikeStub());
    std::vector<kpack::Resource> resources = kpack::ReadResources(stub);
    kpack::Resource oldImage, oldGroup;
    oldImage.type.id = kpack::kResourceTypeIcon;
    oldImage.name.id = 1;
    oldImage.language = 0x409;
    oldImage.data = Bytes(300, 0xAA);
    oldGroup.type.id = kpack::kResourceTypeIconGroup;
    oldGroup.name.id = 101;
    oldGroup.language = 0x409;
    oldGroup.data = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0, 44, 1, 0, 0, 1, 0};
    resources.push_back(oldImage);
    resources.push_back(oldGroup);
    // Gives the stub a 300-byte icon image and a group named 101 that refers to it, standing in
    // for a program's own icon.
    const Bytes withOurs = kpack::WithResources(stub, resources);

    const Bytes branded = Rewritten(withOurs, Vendor(), IconFile(0x5A));
    const std::vector<kpack::Resource> after = kpack::ReadResources(branded);
    const kpack::Resource* group = Find(after, kpack::kResourceTypeIconGroup);
    const kpack::Resource* image = Find(after, kpack::kResourceTypeIcon);
    ASSERT_TRUE(group && image);
    EXPECT_EQ(group->name.id, 101u);
    // The group is rebuilt for the one 16x16 image of 44 bytes from the icon file.
    const Bytes expectedGroup = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 44, 0, 0, 0, 1, 0};
    EXPECT_EQ(group->data, expectedGroup);
    EXPECT_EQ(image->data.size(), 44u);
    EXPECT_EQ(image->data[43], 0x5A);
    // The version resource, one new image and the group remain; the old 300-byte image was
    // removed, not left beside the new one.
    EXPECT_EQ(after.size(), 3u) << "our image is gone";

    // A program without an icon gets a group of its own.
    const Bytes fresh = Rewritten(stub, Vendor(), IconFile(0x11));
    ASSERT_NE(Find(kpack::ReadResources(fresh), kpack::kResourceTypeIconGroup), nullptr);
}

TEST(PeResources, AProgramWithoutResourcesGetsASectionForThem) {
    PeFixture fixture;
    fixture.withResource = false;
    const Bytes bare = Aligned(MinimalPe(fixture));
    ASSERT_TRUE(kpack::ReadResources(bare).empty());
    const Bytes branded = Rewritten(bare, Vendor(), IconFile(1));
    ExpectVendorTexts(branded);
    // The COFF header sits at 0x44 in these fixtures, so its section count at +2 must go from 1 to
    // 2.
    EXPECT_EQ(ReadU16(&branded[0x44 + 2]), 2u) << "one section more";
    // The old section's bytes are where they were.
    EXPECT_TRUE(std::equal(bare.begin() + 0x200, bare.end(), branded.begin() + 0x200));
}

// The shipped runtimes: their resources are followed by the base
// relocations, which move by whole pages and keep every byte.
TEST(PeResources, TheRealRuntimesStayValidImages) {
    // Counts runtime builds found on disk; when neither exists, the test is skipped rather than
    // passed.
    int checked = 0;
    for (const char* path : {KPACK_RUNTIME_WIN32, KPACK_RUNTIME_WIN64}) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        SCOPED_TRACE(path);
        ++checked;
        const Bytes stub((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Larger than all of our resources: the section grows by pages.
        Bytes bigIcon = IconFile(7, 0);
        const uint32_t size = 24000;
        WriteU32(&bigIcon[14], size);
        bigIcon.resize(22 + size, 0x33);
        const Bytes branded = Rewritten(stub, Vendor(), bigIcon);
        ExpectVendorTexts(branded);
        EXPECT_EQ(kpack::CheckStub(branded), "");
        ASSERT_GT(branded.size(), stub.size() + 8192);

        const uint32_t pe = ReadU32(&stub[0x3C]);
        const uint16_t sections = ReadU16(&stub[pe + 6]);
        const uint32_t optional = pe + 24;
        const bool wide = ReadU16(&stub[optional]) == 0x20B;
        const uint32_t table = optional + ReadU16(&stub[pe + 20]);
        const uint32_t directories = optional + (wide ? 112 : 96);
        ASSERT_EQ(ReadU16(&branded[pe + 6]), sections);
        // Sections follow each other without gaps; the image ends with the last.
        uint32_t expectedVa = ReadU32(&branded[table + 12]);
        for (uint16_t i = 0; i < sections; ++i) {
            const uint8_t* h = &branded[table + 40u * i];
            EXPECT_EQ(ReadU32(h + 12), expectedVa) << "section " << i;
            expectedVa += (ReadU32(h + 8) + 0xFFF) & ~0xFFFu;
        }
        // SizeOfImage, 56 bytes into the optional header, must equal the end of the last section.
        EXPECT_EQ(ReadU32(&branded[optional + 56]), expectedVa);
        // The checksum the linker wrote is written afresh, as the linker would.
        const uint32_t checksumField = optional + 64;
        // Checks first that the helper reproduces the checksum the linker wrote, so a mismatch
        // below points at the rewrite, not the helper.
        ASSERT_EQ(ImageChecksum(stub, checksumField), ReadU32(&stub[checksumField]));
        EXPECT_EQ(ImageChecksum(branded, checksumField), ReadU32(&branded[checksumField]));
        // The relocations: same bytes, same size, their directory follows them.
        const uint32_t relocRva = ReadU32(&stub[directories + 40]);
        const uint32_t relocSize = ReadU32(&stub[directories + 44]);
        const uint32_t newRelocRva = ReadU32(&branded[directories + 40]);
        ASSERT_NE(relocRva, 0u);
        EXPECT_GT(newRelocRva, relocRva);
        EXPECT_EQ((newRelocRva - relocRva) % 0x1000, 0u);
        EXPECT_EQ(ReadU32(&branded[directories + 44]), relocSize);
        // Maps an RVA to a file offset through the section headers; 0 means no section contains
        // it, which the assertion below rejects.
        auto fileOffset = [&](const Bytes& image, uint32_t rva) -> size_t {
            for (uint16_t i = 0; i < sections; ++i) {
                const uint8_t* h = &image[table + 40u * i];
                if (rva >= ReadU32(h + 12) && rva < ReadU32(h + 12) + ReadU32(h + 8))
                    return ReadU32(h + 20) + (rva - ReadU32(h + 12));
            }
            return 0;
        };
        const size_t oldAt = fileOffset(stub, relocRva), newAt = fileOffset(branded, newRelocRva);
        ASSERT_TRUE(oldAt && newAt);
        EXPECT_TRUE(std::equal(stub.begin() + oldAt, stub.begin() + oldAt + relocSize,
                               branded.begin() + newAt));
        // The code and data before the resources are untouched.
        const uint32_t resourceAt = fileOffset(stub, ReadU32(&stub[directories + 16]));
        EXPECT_TRUE(
            std::equal(stub.begin() + 0x400, stub.begin() + resourceAt, branded.begin() + 0x400));
    }
    if (!checked) GTEST_SKIP() << "no Windows build of the runtime (scripts/build.sh win32 win64)";
}

TEST(PeResources, ProgramsAndIconFilesThatCannotBeUsedAreRefused) {
    struct Case {
        const char* name;
        Bytes icon;
        const char* error;
    };
    Bytes outside = IconFile(1);
    // The image offset at 18 now points past the end of the file.
    WriteU32(&outside[18], 4000);
    Bytes notAPicture = IconFile(1);
    // The image's first four bytes now read 12, which the reader accepts as neither a bitmap
    // header nor a PNG.
    WriteU32(&notAPicture[22], 12);
    const Case icons[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '!'}, "is not an icon file (.ico)"},
        {"no images", Bytes{0, 0, 1, 0, 0, 0}, "without images"},
        {"list cut", Bytes{0, 0, 1, 0, 2, 0, 1}, "cut short"},
        {"image outside", outside, "image 1 lies outside the file"},
        {"neither bitmap nor PNG", notAPicture, "neither a bitmap nor a PNG"},
    };
    // Each bad icon file must throw invalid_argument with its own message; returning normally is a
    // failure.
    for (const Case& c : icons) {
        SCOPED_TRACE(c.name);
        try {
            kpack::ReadIconFile(c.icon);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
    Bytes signedStub = Aligned(RuntimeLikeStub());
    // The stub is 32-bit, so its directories start 96 bytes into the optional header. A nonzero
    // size at slot 4 (+32), the certificate table, marks it as signed, and rewriting it must
    // throw.
    const uint32_t directories = ReadU32(&signedStub[0x3C]) + 24 + 96;
    WriteU32(&signedStub[directories + 32], 0x800);
    EXPECT_THROW(kpack::WithResources(signedStub, kpack::ReadResources(signedStub)),
                 std::invalid_argument);
    // Two bytes are far too short for a PE header, so reading resources must throw, not return an
    // empty list.
    EXPECT_THROW(kpack::ReadResources(Bytes{'M', 'Z'}), std::invalid_argument);
}

}  // namespace
