// The [product] keys of the list of installed programs and of the vendor's
// identity: what they put into the package and the programs, and that a
// manifest without them builds exactly what it built before.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "package/chunk_ids.h"
#include "package/runtime_mark.h"
#include "package/uninstall_details.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/package_fixture.h"
#include "tools/pack/pack.h"
#include "tools/pack/pe_version.h"
#include "tools/pack/uninstall_details_record.h"

namespace {

using kpack::Bytes;

class ProductDetails : public ::testing::Test {
  protected:
    ReadPackage BuildAndRead(const std::string& product) {
        folder_.WriteBytes("uninst.exe", fixture::ProgramImage());
        folder_.Write("app.txt", "app");
        const kpack::Manifest m = kpack::ParseManifest(
            "[product]\nname = \"Details\"\nversion = \"1.2\"\n" + product +
                "[setup]\nuninstaller = \"uninst.exe\"\n[[variant]]\n[[variant.file]]\n"
                "source = \"app.txt\"\n",
            folder_.path(), "kestrel.toml");
        const std::string path = folder_.Path("out.pkg");
        kpack::WritePackageFile(path, kpack::BuildPackage(m));
        return ReadPackageFile(path);
    }

    TestFolder folder_;
};

TEST_F(ProductDetails, TheListOfProgramsExtrasTravelInTheUninstallDetails) {
    const ReadPackage p = BuildAndRead(R"(help-link = "https://acme.example/help"
about-link = "https://acme.example/"
comments = "Writes letters."
no-modify = true
no-repair = true
)");
    const ReadChunk* chunk = p.Find(kChunkUninstallDetails);
    ASSERT_NE(chunk, nullptr);
    UninstallDetails d;
    ASSERT_TRUE(ReadUninstallDetails(chunk->body.data(), static_cast<uint32_t>(chunk->body.size()),
                                     &d));
    EXPECT_STREQ(d.version, "1.2");
    EXPECT_STREQ(d.helpLink, "https://acme.example/help");
    EXPECT_STREQ(d.aboutLink, "https://acme.example/");
    EXPECT_STREQ(d.comments, "Writes letters.");
    EXPECT_EQ(d.flags, kUninstallNoModify | kUninstallNoRepair);

    // Without them, the record ends after the icon as it always did.
    const ReadPackage plain = BuildAndRead("");
    kpack::UninstallDetailsInput before;
    before.installedBytes = uint64_t{d.estimatedSizeKb} * 1024;
    before.version = "1.2";
    EXPECT_EQ(plain.Find(kChunkUninstallDetails)->body, kpack::BuildUninstallDetails(before));
    // One flag alone is enough to write the additions.
    before.noRepair = true;
    const Bytes withFlag = kpack::BuildUninstallDetails(before);
    EXPECT_EQ(withFlag.size(), plain.Find(kChunkUninstallDetails)->body.size() + 4);
    EXPECT_EQ(withFlag.back(), kUninstallNoRepair);
}

// The stub the tests build with: the real runtime when the Windows build is
// there (the fixture stub has no section alignments to rewrite with).
Bytes RealRuntime() {
    std::ifstream in(KPACK_RUNTIME_WIN64, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ProductDetails, TheVendorsIdentityGoesIntoTheStubOnlyWhenAskedFor) {
    const Bytes stub = RealRuntime();
    if (stub.empty()) GTEST_SKIP() << "no Windows build of the runtime (scripts/build.sh win64)";
    auto manifest = [&](const std::string& product) {
        return kpack::ParseManifest("[product]\nname = \"Acme Writer\"\nversion = \"4.1\"\n"
                                    "publisher = \"Acme Ltd\"\n" +
                                        product + "[[variant]]\n",
                                    folder_.path(), "kestrel.toml");
    };
    // Name, version and publisher alone keep today's stub, byte for byte.
    EXPECT_EQ(kpack::VendorStub(stub, manifest("")), stub);

    const Bytes branded = kpack::VendorStub(stub, manifest("copyright = \"(c) Acme\"\n"));
    EXPECT_EQ(kpack::ReadPeVersionString(branded, "ProductName"), "Acme Writer");
    EXPECT_EQ(kpack::ReadPeVersionString(branded, "CompanyName"), "Acme Ltd");
    EXPECT_EQ(kpack::ReadPeVersionString(branded, "LegalCopyright"), "(c) Acme");
    EXPECT_EQ(kpack::ReadPeVersionString(branded, "FileDescription"), "Acme Writer setup");
    EXPECT_EQ(kpack::ReadPeVersionString(branded, KESTREL_RUNTIME_MARK),
              kpack::ReadPeVersionString(stub, KESTREL_RUNTIME_MARK));
    EXPECT_EQ(kpack::CheckStub(branded), "");

    // An icon that is no icon is reported where the manifest names it.
    folder_.Write("acme.ico", "not an icon");
    try {
        kpack::VendorStub(stub, manifest("icon = \"acme.ico\"\n"));
        ADD_FAILURE() << "accepted";
    } catch (const kpack::PackError& error) {
        EXPECT_NE(std::string(error.what()).find("kestrel.toml:5:8: the icon '"), std::string::npos)
            << error.what();
    }
    // The uninstaller's icon is for the built-in uninstaller only.
    kpack::Manifest own = manifest("uninstaller-icon = \"acme.ico\"\n");
    own.uninstaller = kpack::FileRef{"vendor-uninstall.exe", {}};
    EXPECT_THROW(kpack::VendorUninstaller(stub, own), kpack::PackError);
    own.uninstallerIcon = {};
    own.copyright = "(c) Acme";
    EXPECT_EQ(kpack::VendorUninstaller(stub, own), stub) << "the vendor's own program is kept";
}

}  // namespace
