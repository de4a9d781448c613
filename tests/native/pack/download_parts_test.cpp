// Entries fetched at install time: kestrel-pack keeps their stored data out of
// the archive as part files, marks the entries, writes the download location
// and a digest table that the runtime's loader reads back, and inspect checks
// a folder of parts against it.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/decompress_entry.h"
#include "package/archive_stream.h"
#include "package/file_list.h"
#include "package/part_digests.h"
#include "package/record_layout.h"
#include "package/setup_config.h"
#include "package/setup_package.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/part_folder.h"
#include "tools/pack/sha256.h"

namespace {

using kpack::Bytes;
namespace fs = std::filesystem;

// Of the four files, marked.bin is fetched because of its own download flag and large.bin because
// its 50000 bytes are over the 40K limit. small.txt and again.txt, 3000 bytes each, stay in the
// archive, so a build yields two parts.
const char kManifest[] = R"(
[product]
name = "Parts"
[setup]
download-url = "HTTP://127.0.0.1:8000/parts/"
download-above = "40K"
[[variant]]
[[variant.file]]
source = "small.txt"
[[variant.file]]
source = "marked.bin"
download = true
[[variant.file]]
source = "large.bin"
[[variant.file]]
source = "again.txt"
)";

// Each test gets a fresh folder holding the four sources of kManifest, and contents_ keeps their
// bytes to compare with what is decoded later.
class DownloadParts : public ::testing::Test {
  protected:
    void SetUp() override {
        contents_["small.txt"] = Bytes(3000, 's');
        contents_["marked.bin"] = fixture::RandomBytes(20000, 1);
        contents_["large.bin"] = fixture::RandomBytes(50000, 2);
        contents_["again.txt"] = Bytes(3000, 's');  // the same bytes as small.txt
        for (const auto& [name, bytes] : contents_) folder_.WriteBytes(name, bytes);
    }

    // Setting options.parts is what lets a manifest with downloads build at all, and BuildPackage
    // leaves the parts it keeps out of the archive in parts_.
    Bytes Build(const std::string& manifest) {
        kpack::BuildOptions options;
        options.parts = &parts_;
        return kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path()), options);
    }

    TestFolder folder_;
    std::map<std::string, Bytes> contents_;
    std::vector<kpack::DownloadPart> parts_;
};

TEST_F(DownloadParts, TheRuntimeReadsBackFlagsLocationDigestsAndThePartsHoldTheData) {
    const Bytes package = Build(kManifest);
    ASSERT_EQ(parts_.size(), 2u);
    // Neither part's data is in the package: it is smaller than the same
    // package without downloads by the parts (less the digest table).
    std::string stored = kManifest;
    // Removing the download flag and the size limit gives a manifest whose build keeps all four
    // files in the archive and needs no parts vector.
    for (const char* key : {"download = true\n", "download-above = \"40K\"\n"})
        stored.erase(stored.find(key), strlen(key));
    const Bytes whole = kpack::BuildPackage(kpack::ParseManifest(stored, folder_.path()));
    // The 200 bytes of slack cover the digest table, which for two parts holds at least 64 bytes
    // of SHA-256 digests.
    EXPECT_GE(whole.size() + 200, package.size() + parts_[0].data.size() + parts_[1].data.size());

    fixture::RunFixture run;
    // Load runs the runtime's loader over the file bytes, which fills the g_package and g_archive
    // globals read below.
    ASSERT_TRUE(run.Load(kpack::PackageFileBytes(package)));
    EXPECT_STREQ(ConfigString(g_package.config, config_layout::downloadUrlOffset),
                 "HTTP://127.0.0.1:8000/parts/");
    const Block& table = g_package.partDigests;
    ASSERT_TRUE(PartDigestsValid(table.data, table.length));
    std::map<uint32_t, const kpack::DownloadPart*> byNumber;
    // A part's archiveOffset doubles as its number: the entry points at it, and the part's file
    // name is made from it.
    for (const kpack::DownloadPart& part : parts_) byNumber[part.archiveOffset] = &part;

    const std::map<std::string, bool> downloaded = {
        {"small.txt", false}, {"marked.bin", true}, {"large.bin", true}, {"again.txt", false}};
    FileEntry* e = g_package.firstEntry;
    // Entries are walked in package order with NextEntry, entryCount times, and downloaded.at
    // makes any name outside the four an error.
    for (uint32_t i = 0; i < g_package.entryCount; ++i, e = NextEntry(e)) {
        const std::string name = EntryString(e, kRelativePath);
        SCOPED_TRACE(name);
        EXPECT_EQ((EntryFlags(e) & kDownloaded) != 0, downloaded.at(name));
        if (!(EntryFlags(e) & kDownloaded)) {
            // An entry kept in the archive must not carry an offset that is also some part's
            // number.
            EXPECT_EQ(byNumber.count(EntryArchiveOffset(e)), 0u);
            continue;
        }
        // The part named by the entry's offset holds exactly its stored data,
        // and the recorded digest is that of the part file.
        ASSERT_EQ(byNumber.count(EntryArchiveOffset(e)), 1u);
        const kpack::DownloadPart& part = *byNumber[EntryArchiveOffset(e)];
        EXPECT_EQ(part.data.size(), EntryStoredSize(e));
        const uint8_t* digest = FindPartDigest(table.data, table.length, part.archiveOffset);
        ASSERT_NE(digest, nullptr);
        EXPECT_TRUE(std::equal(digest, digest + kPartDigestSize, kpack::Sha256(part.data).begin()));

        // The part is written under the file name the runtime looks for and decoded like archive
        // data, so the part alone must hold a full stored stream of EntryStoredSize bytes.
        const std::string partPath =
            folder_.WriteBytes(kpack::PartFileName(part.archiveOffset), part.data);
        PackageFile file = OpenPackageFile(partPath.c_str());
        ASSERT_NE(file, nullptr);
        Bytes plain;
        uint32_t count = 0, sum = 0;
        // AppendToBytes collects the output into plain, and sum receives a checksum that must
        // equal the one the entry records.
        EXPECT_EQ(DecompressEntry(EntryOutput{fixture::AppendToBytes, &plain, EntryFileSize(e)},
                                  &file, EntryStoredSize(e), &count, &sum),
                  kEntryOk);
        ClosePackageFile(file);
        EXPECT_EQ(plain, contents_[name]);
        EXPECT_EQ(sum, EntryFileSum(e));
    }
    // A part number never falls inside the archive, where it could be taken
    // for archive data.
    for (const kpack::DownloadPart& part : parts_)
        EXPECT_GE(part.archiveOffset, g_archive.archiveBytesInFile);
}

TEST_F(DownloadParts, TheDigestIsSha256) {
    const Bytes abc = {'a', 'b', 'c'};
    EXPECT_EQ(kpack::HexDigest(kpack::Sha256(abc)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// Each case builds with parts_ set, so only the location is at fault: none at all, an ftp scheme,
// or a drive path with no scheme.
TEST_F(DownloadParts, ALocationTheInstallerCannotFetchFromIsRefused) {
    struct Case {
        const char* name;
        const char* setup;
    } cases[] = {
        {"no location", ""},
        {"another scheme", "download-url = \"ftp://127.0.0.1/parts/\""},
        {"no scheme", "download-url = \"C:/parts/\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manifest has one marked file and varies only the line under [setup].
        const std::string manifest = std::string("[product]\nname = \"P\"\n[setup]\n") + c.setup +
                                     "\n[[variant]]\n[[variant.file]]\nsource = \"marked.bin\"\n"
                                     "download = true\n";
        EXPECT_THROW(Build(manifest), kpack::PackError);
    }
    // Without a place to put the parts, nothing is built that would lack them.
    EXPECT_THROW(kpack::BuildPackage(kpack::ParseManifest(kManifest, folder_.path())),
                 kpack::PackError);
}

TEST_F(DownloadParts, InspectFindsAChangedAShortAndAMissingPart) {
    // The package is saved as setup.pkg and its two parts as a folder; InspectPackage gets that
    // folder as a third argument and checks each file in it against the digest table.
    const Bytes file = kpack::PackageFileBytes(Build(kManifest));
    const std::string setup = folder_.WriteBytes("setup.pkg", file);
    const std::string parts = folder_.Path("parts");
    std::ostringstream listing;
    kpack::WritePartFolder(parts, parts_);
    EXPECT_EQ(kpack::InspectPackage(setup, listing, parts), 0) << listing.str();
    // Each part's listing line has its file name, size and hex SHA-256, which the loop below
    // rebuilds from parts_.
    EXPECT_NE(listing.str().find("download check: 2 good, 0 bad"), std::string::npos) << listing.str();
    for (const kpack::DownloadPart& part : parts_)
        EXPECT_NE(listing.str().find(kpack::PartFileName(part.archiveOffset) + ": " +
                                     std::to_string(part.data.size()) + " bytes, sha256 " +
                                     kpack::HexDigest(kpack::Sha256(part.data))),
                  std::string::npos);

    // Only the first part is damaged, so each case expects one good and one bad.
    const std::string victim = parts + "/" + kpack::PartFileName(parts_.front().archiveOffset);
    struct Case {
        const char* name;
        void (*damage)(const std::string& path, Bytes data);
        const char* report;
    } cases[] = {
        {"one byte changed",
         [](const std::string& path, Bytes data) {
             // XOR with 0x40 flips one bit of the middle byte and keeps the size, so only the
             // digest can tell.
             data[data.size() / 2] ^= 0x40;
             fixture::WriteFile(path, data);
         },
         "differs from its digest"},
        {"cut short",
         [](const std::string& path, Bytes data) {
             // Dropping the last byte leaves a file one byte shorter than its part.
             data.resize(data.size() - 1);
             fixture::WriteFile(path, data);
         },
         "(cut short)"},
        {"missing", [](const std::string& path, Bytes) { fs::remove(path); },
         "is missing from the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is written afresh for each case, so the file the previous case changed or
        // removed is back before the next damage.
        kpack::WritePartFolder(parts, parts_);
        // data is taken by value, so the damage touches a copy and parts_ keeps the true bytes.
        c.damage(victim, parts_.front().data);
        std::ostringstream out;
        EXPECT_EQ(kpack::InspectPackage(setup, out, parts), 1);
        EXPECT_NE(out.str().find(c.report), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("download check: 1 good, 1 bad"), std::string::npos) << out.str();
    }
}

}  // namespace
