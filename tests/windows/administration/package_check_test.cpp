// The up-front check of a setup program that carries its digest, as an
// administrator's quiet run meets it: a setup program damaged or cut short on
// its way installs nothing at all (no folder, file, registry value, INI entry
// or uninstall entry), ends with exit code 36 and says why in its log, however
// the damage would otherwise have shown; an intact one installs, and so does
// one built before packages carried a digest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/byte_order.h"
#include "package/change_list_records.h"
#include "package/chunk_walk.h"
#include "package/list_scramble.h"
#include "package/message_ids.h"
#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/support/package_fixture.h"
#include "tests/windows/manifest_setup.h"
#include "tests/windows/test_support.h"

namespace {

using fixture::Bytes;

const char kRegistryData[] = "Checked-value";

bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

Bytes ReadBytes(const std::string& path) {
    const std::string text = wintest::ReadTextFile(path);
    return Bytes(text.begin(), text.end());
}

// Where the parts of a setup program lie, found by the runtime's own walk.
struct Layout {
    size_t digestAt = 0, digestEnd = 0;  // the digest chunk, header included
    size_t registryBody = 0, registryLength = 0;
    size_t archiveAt = 0, archiveLength = 0;
};

Layout LayoutOf(const std::string& setup) {
    Layout layout;
    OwnedPackageFile file(OpenPackageFile(setup.c_str()));
    ChunkWalk walk;
    EXPECT_TRUE(file.Get() && StartChunkWalk(&walk, file.Get()));
    ChunkHeader header;
    uint32_t bodyAt = 0;
    for (;;) {
        const ChunkStep step = NextChunk(&walk, &header, &bodyAt);
        if (step == kStepEnd) break;
        if (step != kStepChunk) {
            ADD_FAILURE() << "the walk stopped at " << bodyAt;
            return layout;
        }
        if (header.id == kChunkPackageDigest) {
            layout.digestAt = bodyAt - kChunkHeaderSize;
            layout.digestEnd = bodyAt + header.size;
        } else if (header.id == kChunkRegistryList) {
            EXPECT_FALSE(header.flags & kChunkFlagCompressed) << "a list this small is stored";
            layout.registryBody = bodyAt;
            layout.registryLength = header.size;
        }
    }
    const Bytes bytes = ReadBytes(setup);
    layout.archiveAt = bodyAt + 4;
    layout.archiveLength = ReadU32(&bytes[bodyAt]);
    return layout;
}

// The place of the registry value's data in the stored (scrambled) list.
size_t RegistryDataAt(const Bytes& setup, const Layout& layout) {
    Bytes list(setup.begin() + layout.registryBody,
               setup.begin() + layout.registryBody + layout.registryLength);
    UnscrambleList(list.data(), static_cast<uint32_t>(list.size()), kRegistryListScramble);
    const std::string plain(list.begin(), list.end());
    const size_t at = plain.find(kRegistryData);
    EXPECT_NE(at, std::string::npos);
    return layout.registryBody + at;
}

// A product with a few files (one large enough that the archive has a middle),
// a registry value, an INI entry and the built-in uninstaller registered under
// the product's name.
struct CheckedProduct {
    std::string product, key, setup;
    Bytes bytes;
    Layout layout;
};

CheckedProduct MakeProduct() {
    CheckedProduct p;
    const std::string id = std::to_string(GetCurrentProcessId());
    p.product = "Kestrel package check " + id;
    p.key = "Software\\Kestrel package check " + id;
    const std::string sources = wintest::ManifestSources("check sources");
    fixture::WriteFile(sources + "data.bin", fixture::RandomBytes(60000, 11));
    p.setup = wintest::BuildManifestSetup(sources, R"(
[product]
name = ")" + p.product + R"("
[[variant]]
folder = ')" + wintest::TestFolder() + R"(default place'
[[variant.file]]
source = "app.txt"
[[variant.file]]
source = "data.bin"
destination = "data\\data.bin"
[[variant.ini]]
file = "#InstallDir#\\settings.ini"
section = "Licence"
key = "Owner"
value = "Checked"
[[variant.registry]]
root = "HKCU"
key = ')" + p.key + R"('
name = "Serial"
value = ")" + kRegistryData + R"("
)");
    p.bytes = ReadBytes(p.setup);
    p.layout = LayoutOf(p.setup);
    return p;
}

const CheckedProduct& Product() {
    static const CheckedProduct product = MakeProduct();
    return product;
}

std::string WriteVariant(const std::string& name, const Bytes& bytes) {
    const std::string path = wintest::TestFolder() + name;
    fixture::WriteFile(path, bytes);
    return path;
}

// Installs `setup` quietly into `folder`, checks that everything arrived,
// then removes it again for the cases that follow.
void ExpectInstallsAndRemove(const std::string& setup, const std::string& folder) {
    const CheckedProduct& p = Product();
    ASSERT_EQ(wintest::RunToEnd(setup, "/Q /D=" + folder), 0u);
    EXPECT_TRUE(wintest::FileExists(folder + "\\app.txt"));
    EXPECT_EQ(ReadBytes(folder + "\\data\\data.bin"), fixture::RandomBytes(60000, 11));
    EXPECT_TRUE(wintest::FileExists(folder + "\\settings.ini"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, p.key));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + p.product));
    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/Q"),
              static_cast<DWORD>(kUninstallDone));
    RegDeleteKeyA(HKEY_CURRENT_USER, p.key.c_str());
}

TEST(PackageCheck, ADamagedOrCutSetupProgramInstallsNothingAndSaysWhy) {
    const CheckedProduct& p = Product();
    ASSERT_TRUE(p.layout.digestAt) << "the package carries its digest";
    const size_t archiveMiddle = p.layout.archiveAt + p.layout.archiveLength / 2;
    const struct {
        const char* name;
        size_t flipAt;  // 0: nothing flipped
        size_t cut;     // bytes taken off the end
        const char* logged;
    } cases[] = {
        {"a byte flipped in the archive", archiveMiddle, 0, "damaged (its digest differs)"},
        // The list still reads well: only the digest tells the value is not
        // the one the author wrote.
        {"a byte flipped in the registry list", RegistryDataAt(p.bytes, p.layout), 0,
         "damaged (its digest differs)"},
        // What the loader would refuse as incomplete is reported as the
        // damage it is.
        {"cut short", 0, p.layout.archiveLength / 3, "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = p.bytes;
        if (c.flipAt) damaged[c.flipAt] ^= 0x01;
        damaged.resize(damaged.size() - c.cut);
        const std::string setup = WriteVariant("damaged.exe", damaged);
        const std::string folder = wintest::TestFolder() + "damaged place";
        const std::string log = wintest::TestFolder() + "damaged.log";
        EXPECT_EQ(wintest::RunToEnd(setup, "/Q /LOG=\"" + log + "\" /D=" + folder),
                  static_cast<DWORD>(kErrorPackageDamaged));
        EXPECT_FALSE(wintest::FileExists(folder)) << "the folder is not made";
        EXPECT_FALSE(wintest::FileExists(folder + "\\settings.ini"));
        EXPECT_FALSE(wintest::FileExists(wintest::TestFolder() + "default place"));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, p.key));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey + p.product));
        const std::string text = wintest::ReadTextFile(log);
        for (const std::string& line :
             {"The setup program " + setup + " is " + c.logged + "\r\n",
              std::string("Failed with error 36: The setup program is damaged or incomplete."),
              std::string("Exit code 36\r\n")})
            EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nlog:\n"
                                                          << text;
        EXPECT_EQ(text.find("Installed "), std::string::npos) << text;
        DeleteFileA(log.c_str());
    }
}

TEST(PackageCheck, AnIntactSetupProgramInstallsWithItsDigestAndWithout) {
    const CheckedProduct& p = Product();
    ASSERT_TRUE(p.layout.digestAt);
    ExpectInstallsAndRemove(p.setup, wintest::TestFolder() + "sealed place");

    // As built before packages were sealed: the chunk stream without the
    // digest, every other byte as it was.
    Bytes unsealed = p.bytes;
    unsealed.erase(unsealed.begin() + p.layout.digestAt, unsealed.begin() + p.layout.digestEnd);
    const std::string setup = WriteVariant("unsealed.exe", unsealed);
    EXPECT_EQ(LayoutOf(setup).digestAt, 0u);
    ExpectInstallsAndRemove(setup, wintest::TestFolder() + "unsealed place");
}

}  // namespace
