// The package's digest: kestrel-pack seals what the runtime checks, every
// kind of damage is caught, what a signature appends is not covered, and each
// volume of a set is sealed and checked on its own.
#include <zlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "package/archive_stream.h"
#include "package/package_digest.h"
#include "package/setup_package.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/package_seal.h"
#include "tools/pack/volume_set.h"

namespace fs = std::filesystem;
using kpack::Bytes;

namespace {

// Checks the first file of the package loaded by `run`, as the runtime does.
DigestCheck CheckLoaded(const fixture::RunFixture& run) {
    // Entry 0 of the loaded digest table describes the first file; the check starts at
    // digestStart, the offset the load recorded for where the covered bytes begin.
    OwnedPackageFile file(OpenPackageFile(run.path.c_str()));
    return CheckFileDigest(file.Get(), g_package.digestStart,
                           DigestOfFile(g_package.packageDigest.data, 0), nullptr);
}

// Each test gets a two-file package built from the manifest into a fresh folder; package_ is the
// built package and file_ is the whole single-file setup, with archiveAt_ marking where its
// archive begins.
class PackageDigest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.Write("readme.txt", std::string(5000, 'r'));
        // The 60000 random bytes keep the archive long enough for the offsets used below
        // (archiveAt_ + 30000, a 20000-byte cut) and for a split into at least three volumes.
        folder_.WriteBytes("data.bin", fixture::RandomBytes(60000, 3));
        package_ = kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Digest"
[setup.page-style]
side-picture = "none"
[[variant]]
[[variant.file]]
source = "readme.txt"
[[variant.file]]
source = "data.bin"
)",
                                                            folder_.path()));
        file_ = kpack::PackageFileBytes(package_);
        // ArchiveLengthPosition gives where the 4-byte archive length sits, so adding 4 lands on
        // the first archive byte; archiveAt_ - 4 reads that length back and archiveAt_ - 2 falls
        // inside it.
        archiveAt_ = kpack::ArchiveLengthPosition(file_, package_.size()) + 4;
    }
    TestFolder folder_;
    Bytes package_, file_;
    size_t archiveAt_ = 0;
};

TEST(PackageCrc, IsZlibsCrc32InPieces) {
    const Bytes data = fixture::RandomBytes(100000, 5);
    // Feeding the running value back in must continue the same CRC: splitting at byte 777 gives
    // the same result as one pass, and both equal zlib's crc32.
    const uint32_t whole = PackageCrc32(0, data.data(), data.size());
    EXPECT_EQ(whole, crc32(0, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(PackageCrc32(PackageCrc32(0, data.data(), 777), data.data() + 777, data.size() - 777),
              whole);
}

TEST(PackageDigestTable, RefusesBodiesThatDoNotMatchTheirCount) {
    // The table is a 4-byte count followed by 8 bytes per file, so a count of 2 needs exactly 4 +
    // 2 * 8 = 20 bytes.
    Bytes body(4 + 2 * 8);
    WriteU32(body.data(), 2);
    // Entry 1 starts at 4 + 8 = 12, and its length is its first word.
    WriteU32(body.data() + 12, 1234);
    EXPECT_EQ(DigestFileCount(body.data(), static_cast<uint32_t>(body.size())), 2u);
    EXPECT_EQ(DigestOfFile(body.data(), 1).length, 1234u);
    // A count of 0 means refused: one byte short of 20, a zero count, and a body too small even
    // for the count word all give it.
    EXPECT_EQ(DigestFileCount(body.data(), static_cast<uint32_t>(body.size() - 1)), 0u);
    WriteU32(body.data(), 0);
    EXPECT_EQ(DigestFileCount(body.data(), static_cast<uint32_t>(body.size())), 0u);
    EXPECT_EQ(DigestFileCount(body.data(), 3), 0u);
}

TEST_F(PackageDigest, TheWriterSealsWhatTheRuntimeChecks) {
    fixture::RunFixture run;
    ASSERT_TRUE(run.Load(file_));
    ASSERT_EQ(DigestFileCount(g_package.packageDigest.data, g_package.packageDigest.length), 1u);
    // The chunk comes first and covers everything up to the archive's end.
    EXPECT_EQ(g_package.digestStart, kMarkerFirstOffset + kMarkerLength + 8 + 12);
    // The 8-byte chunk header and the 12-byte body (4-byte count plus one 8-byte entry) put
    // digestStart on the first byte after the digest chunk. The entry's length then reaches
    // exactly to the file's end.
    EXPECT_EQ(DigestOfFile(g_package.packageDigest.data, 0).length,
              file_.size() - g_package.digestStart);
    EXPECT_EQ(CheckLoaded(run), kDigestMatches);
}

TEST_F(PackageDigest, EveryDamageIsCaughtAndASignatureTailIsNot) {
    // The +8 skips the configuration chunk's header, so configAt + 40 lands inside its body.
    const size_t configAt = kMarkerFirstOffset + kMarkerLength + 8 + 12 + 8;
    struct Case {
        const char* name;
        size_t flipAt;  // 0: nothing flipped
        size_t cut;     // bytes taken off the end
        size_t appended;
        DigestCheck expected;
    } cases[] = {
        {"intact", 0, 0, 0, kDigestMatches},
        {"a byte of the configuration chunk", configAt + 40, 0, 0, kDigestDiffers},
        {"the archive length", archiveAt_ - 2, 0, 0, kDigestDiffers},
        {"a byte in the archive's middle", archiveAt_ + 30000, 0, 0, kDigestDiffers},
        {"the last archive byte", file_.size() - 1, 0, 0, kDigestDiffers},
        {"cut by one byte", 0, 1, 0, kDigestShort},
        {"cut in the archive", 0, 20000, 0, kDigestShort},
        {"a certificate table appended", 0, 0, 3000, kDigestMatches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = file_;
        // flipAt 0 means no flip. XOR with 0x5A changes the byte whatever its value.
        if (c.flipAt) damaged[c.flipAt] ^= 0x5A;
        damaged.resize(damaged.size() - c.cut);
        // The 0xA5 tail lies past the length the digest entry records, so it is expected to leave
        // the check matching.
        damaged.insert(damaged.end(), c.appended, 0xA5);
        fixture::RunFixture run;
        // A cut archive is refused by the load already; the digest says so
        // independently of it.
        run.Load(damaged);
        // Load's result is ignored here, but the digest table must still have been read, even for
        // the cut files, so the check has something to compare.
        ASSERT_TRUE(g_package.packageDigest.length);
        EXPECT_EQ(CheckLoaded(run), c.expected);
    }
}

TEST_F(PackageDigest, ADigestChunkOtherThanTheFirstOrMalformedIsRefused) {
    const size_t digestAt = kMarkerFirstOffset + kMarkerLength;
    {
        Bytes malformed = file_;
        // digestAt + 8 is the count word just past the digest chunk's 8-byte header; a count of 2
        // in a 12-byte body makes DigestFileCount return 0, and the load refuses.
        WriteU32(&malformed[digestAt + 8], 2);  // count 2, room for 1
        fixture::RunFixture run;
        EXPECT_FALSE(run.Load(malformed));
        EXPECT_STREQ(g_package.refusal, "the digest of the package is damaged");
    }
    {
        // The digest chunk moved behind the configuration.
        Bytes moved(file_.begin(), file_.begin() + digestAt);
        const size_t configAt = digestAt + 20;
        // A chunk header is 8 bytes, with the body length in its second word, so configEnd is the
        // first byte after the configuration chunk.
        const size_t configEnd = configAt + 8 + ReadU32(&file_[configAt + 4]);
        moved.insert(moved.end(), file_.begin() + configAt, file_.begin() + configEnd);
        moved.insert(moved.end(), file_.begin() + digestAt, file_.begin() + configAt);
        moved.insert(moved.end(), file_.begin() + configEnd, file_.end());
        fixture::RunFixture run;
        // The digest chunk now follows the configuration instead of coming first, so the load
        // refuses.
        EXPECT_FALSE(run.Load(moved));
    }
}

// inspect reads the digest as the installer does: a flipped byte anywhere it
// covers, in this file or in a volume, is reported with the error it causes.
TEST_F(PackageDigest, InspectChecksEveryFileTheDigestNames) {
    const std::vector<Bytes> pieces = kpack::SealedVolumes(kpack::PaddedStub({}), package_, 25000);
    // At least three pieces are needed so that volume 2 exists to be damaged.
    ASSERT_GE(pieces.size(), 3u);
    const std::string setup = folder_.Path("set.exe");
    // 99 is past any index of the set, so the bounds check on the next lines never flips a byte
    // for the intact cases.
    const size_t kNone = 99;
    const struct {
        const char* name;
        bool volumes;
        size_t damagedFile;  // of the set, 0 for the first file
    } cases[] = {
        {"intact", false, kNone},
        {"a flipped byte", false, 0},
        {"a set intact", true, kNone},
        {"a flipped byte in volume 2", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> set = c.volumes ? pieces : std::vector<Bytes>{file_};
        if (c.damagedFile < set.size()) set[c.damagedFile][set[c.damagedFile].size() / 2] ^= 1;
        // The setup is removed before writing, so no file from an earlier case is left at that
        // path.
        fs::remove(setup);
        for (size_t k = 0; k < set.size(); ++k)
            fixture::WriteFile(k ? kpack::VolumeFileName(setup, static_cast<int>(k)) : setup,
                               set[k]);
        std::ostringstream out;
        // A result of 0 means every named file matched; 1 means at least one file was reported
        // damaged.
        const int result = kpack::InspectPackage(setup, out);
        const std::string text = out.str();
        if (c.damagedFile == kNone) {
            EXPECT_EQ(result, 0) << text;
            EXPECT_NE(text.find("digest: matches\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("DAMAGED"), std::string::npos) << text;
        } else {
            const std::string named =
                c.damagedFile ? kpack::VolumeFileName(setup, static_cast<int>(c.damagedFile))
                              : setup;
            EXPECT_EQ(result, 1) << text;
            EXPECT_NE(text.find("DAMAGED: digest: " + named +
                                " differs from its digest; the installer refuses it (error 36)"),
                      std::string::npos)
                << text;
            EXPECT_EQ(text.find("digest: matches"), std::string::npos) << text;
        }
        // Volume files are removed after each case, so a later single-file case cannot find
        // leftover volumes beside the setup.
        for (size_t k = 1; k < set.size(); ++k)
            fs::remove(kpack::VolumeFileName(setup, static_cast<int>(k)));
    }
}

TEST_F(PackageDigest, EachVolumeIsSealedAndCheckedWhenOpened) {
    const std::vector<Bytes> pieces = kpack::SealedVolumes(kpack::PaddedStub({}), package_, 25000);
    ASSERT_GE(pieces.size(), 3u);
    for (size_t damagedVolume = 0; damagedVolume < 3; ++damagedVolume) {
        SCOPED_TRACE("volume damaged: " + std::to_string(damagedVolume));
        std::vector<Bytes> set = pieces;
        // Volume 0: none damaged, the whole set reads back.
        if (damagedVolume) set[damagedVolume][100] ^= 1;
        fixture::RunFixture run;
        // Only the first volume is loaded; its digest table has one entry per volume, and its own
        // check matches even when a later volume is damaged.
        ASSERT_TRUE(run.Load(set[0]));
        ASSERT_EQ(DigestFileCount(g_package.packageDigest.data, g_package.packageDigest.length),
                  pieces.size());
        EXPECT_EQ(CheckLoaded(run), kDigestMatches);
        std::vector<std::string> written;
        // Volumes are written beside run.path under VolumeFileName, where OpenArchive looks for
        // them.
        for (size_t k = 1; k < set.size(); ++k) {
            written.push_back(kpack::VolumeFileName(run.path, static_cast<int>(k)));
            fixture::WriteFile(written.back(), set[k]);
        }
        ASSERT_TRUE(OpenArchive());
        // Reaching the archive's last byte opens every volume in turn.
        const uint32_t archiveLength = ReadU32(&file_[archiveAt_ - 4]);
        // Positioning on the last byte succeeds only when no volume is damaged.
        EXPECT_EQ(PositionArchive(archiveLength - 1) == Positioning::kOk, damagedVolume == 0);
        EXPECT_EQ(g_archive.volumeDamaged, damagedVolume != 0);
        // volumeNumber holds the damaged volume's number, so opening ends there.
        if (damagedVolume) EXPECT_EQ(g_archive.volumeNumber, static_cast<int>(damagedVolume));
        CloseArchive();
        // The volumes written for this pass are removed before the next pass writes its own set.
        for (const std::string& w : written) fs::remove(w);
    }
}

}  // namespace
