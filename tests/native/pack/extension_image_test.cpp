// The checks of an extension library image before the runtime writes it out
// and loads it, over minimal PE images as linkers lay them out.
#include <gtest/gtest.h>

#include <functional>

#include "base/byte_order.h"
#include "package/extension_image.h"
#include "tests/native/pack/pe_fixture.h"
#include "tools/pack/pe_version.h"

namespace {

using kpack::Bytes;

// A 32- or 64-bit library image with no resource section, which each case alters before the check.
Bytes Library(bool pe64) {
    PeFixture f;
    f.pe64 = pe64;
    f.library = true;
    f.withResource = false;
    return MinimalPe(f);
}

ExtensionImageCheck Check(const Bytes& image, uint16_t machine) {
    return CheckExtensionImage(image.data(), static_cast<uint32_t>(image.size()), machine);
}

TEST(ExtensionImage, OnlyACompleteLibraryForTheRuntimesProcessorPasses) {
    // In these images the COFF header starts at 0x44, after the 4-byte PE signature at 0x40. From
    // it, +2 is the section count, +18 the characteristics, +20 the optional header's magic, and
    // +20+224+20 the first section's raw-data pointer after a 224-byte 32-bit optional header.
    const uint32_t coff = 0x44;
    struct Case {
        const char* name;
        bool pe64;
        std::function<void(Bytes&)> change;
        ExtensionImageCheck onI386, onAmd64;
    } cases[] = {
        {"i686 library", false, [](Bytes&) {}, kExtensionImageValid, kExtensionImageOtherMachine},
        {"x86_64 library", true, [](Bytes&) {}, kExtensionImageOtherMachine, kExtensionImageValid},
        {"a program", false, [&](Bytes& b) { WriteU16(&b[coff + 18], 0x0002); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"no MZ", false, [](Bytes& b) { b[0] = 'Z'; }, kExtensionImageDamaged,
         kExtensionImageDamaged},
        {"PE header beyond the end", false, [](Bytes& b) { WriteU32(&b[0x3C], 0xFFFFFFF0u); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"no PE signature", false, [](Bytes& b) { b[0x41] = 'X'; }, kExtensionImageDamaged,
         kExtensionImageDamaged},
        {"ARM machine", false, [&](Bytes& b) { WriteU16(&b[coff], 0x01C4); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"64-bit header on i386", false, [&](Bytes& b) { WriteU16(&b[coff + 20], 0x20B); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"section table beyond the end", false, [&](Bytes& b) { WriteU16(&b[coff + 2], 0xFFFF); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"section data cut off", false, [](Bytes& b) { b.resize(b.size() - 1); },
         kExtensionImageDamaged, kExtensionImageDamaged},
        {"section data beyond 4 GB", false,
         [&](Bytes& b) { WriteU32(&b[coff + 20 + 224 + 20], 0xFFFFFF00u); }, kExtensionImageDamaged,
         kExtensionImageDamaged},
    };
    // Each image is checked for both processors; only an intact library for the other processor
    // yields OtherMachine rather than Damaged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = Library(c.pe64);
        c.change(image);
        EXPECT_EQ(Check(image, kPeMachineI386), c.onI386);
        EXPECT_EQ(Check(image, kPeMachineAmd64), c.onAmd64);
    }
}

// Every cut of a valid image is refused, reading only inside what is left (the
// copy has exactly that size, so a read beyond shows under the sanitizers).
TEST(ExtensionImage, EveryTruncationIsRefused) {
    const Bytes image = Library(false);
    // n runs from 0 to one less than the full size, so every cut is checked but never the intact
    // image.
    for (size_t n = 0; n < image.size(); ++n) {
        Bytes cut(image.begin(), image.begin() + static_cast<long>(n));
        EXPECT_EQ(Check(cut, kPeMachineI386), kExtensionImageDamaged) << n << " bytes";
    }
    EXPECT_EQ(CheckExtensionImage(nullptr, 0, kPeMachineI386), kExtensionImageDamaged);
}

// MinimalPe builds an export table from exportOrdinals. An empty list must give an empty vector
// and a damaged table nullopt, so callers can tell the two apart.
TEST(ExtensionImage, ExportedOrdinalsAreReadFromTheExportTable) {
    PeFixture f;
    f.library = true;
    f.exportOrdinals = {1, 5, 9};
    EXPECT_EQ(kpack::ReadPeExportOrdinals(MinimalPe(f)), (std::vector<uint32_t>{1, 5, 9}));
    f.exportOrdinals.clear();
    EXPECT_EQ(kpack::ReadPeExportOrdinals(MinimalPe(f)), std::vector<uint32_t>{});
    f.exportOrdinals = {2};
    Bytes damaged = MinimalPe(f);
    // The function count claims far more entries than the section holds.
    WriteU32(&damaged[0x200 + 0x200 - 0x80 + 20], 0x8000);
    EXPECT_EQ(kpack::ReadPeExportOrdinals(damaged), std::nullopt);
}

}  // namespace
