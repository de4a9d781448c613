/*
 * Drives the package loader end to end: each test assembles a package image with PackageBuilder,
 * usually starting from MinimalPackage, hands the bytes to RunFixture::Load, then checks the
 * returned flag and the globals the loader fills, such as g_package, g_runState, g_archive and
 * LastDecompressionError. Parameterised suites cover where the marker may sit, damaged compressed
 * frames, damaged containers, and records that must be refused with a shown reason. Plain tests
 * cover the chunk walk, picture choice, variants, preview, completeness, unattended runs and the
 * extension check word. Tests that need a g_runState field set always set it after constructing
 * their RunFixture and before calling Load.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <sstream>
#include <string>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "base/user_interface.h"
#include "package/archive_stream.h"
#include "package/change_list_checks.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/extension_check.h"
#include "package/rotate_sum.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/change_lists.h"
#include "tools/pack/file_list_record.h"
#include "tools/pack/inspector.h"
#include "tools/pack/package_builder.h"

using fixture::Bytes;
using fixture::MinimalPackage;
using fixture::PackageBuilder;
using fixture::RunFixture;
using fixture::Text;
using kpack::Method;

namespace {

// ---- Where the marker may lie ----

struct MarkerCase {
    // Byte offset where the marker is placed; the stub is zero-filled to exactly this length so
    // the marker starts right after it.
    uint32_t markerOffset;
    // Whether Load is expected to succeed with the marker at markerOffset.
    bool found;
};
// Lets gtest describe a failing case by its offset instead of dumping the struct's raw bytes.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "marker at " << c.markerOffset; }

// Parameterised over MarkerCase; the fixture class adds no state of its own.
class MarkerWindow : public ::testing::TestWithParam<MarkerCase> {};

// Every other part of the package is the minimal valid one, so the marker's position is the only
// thing that decides the result.
TEST_P(MarkerWindow, OnlyMarkersInsideTheSearchWindowCount) {
    PackageBuilder b = MinimalPackage();
    // The stub length and markerOffset are set to the same value so the builder's layout and the
    // padding agree.
    b.stub.assign(GetParam().markerOffset, 0);
    b.markerOffset = GetParam().markerOffset;
    RunFixture run;
    EXPECT_EQ(run.Load(b.Build()), GetParam().found);
}

// The cases bracket both ends of the window: 1019 is refused and 1020 accepted, 199994 accepted
// and 199995 refused, with 4096 as an ordinary value between them.
INSTANTIATE_TEST_SUITE_P(Offsets, MarkerWindow,
                         ::testing::Values(MarkerCase{1019, false}, MarkerCase{1020, true},
                                           MarkerCase{4096, true}, MarkerCase{199994, true},
                                           MarkerCase{199995, false}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) {
                             // Test names such as at_1020 come from the offset; each offset
                             // differs, so each name is unique.
                             return "at_" + std::to_string(info.param.markerOffset);
                         });

// Restates the lower edge as its own test: even with no other marker anywhere in the file, one at
// 1019 makes the load fail.
TEST(PackageLoader, MarkerAt1019IsNotTakenEvenWhenItIsTheOnlyOne) {
    // The bytes before offset 1020 are read but never matched.
    PackageBuilder b = MinimalPackage();
    b.stub.assign(1019, 0);
    b.markerOffset = 1019;
    Bytes file = b.Build();
    RunFixture run;
    EXPECT_FALSE(run.Load(file));
}

// A second copy of the marker is placed inside a later chunk body; the load must still succeed and
// keep the data parsed from the first one.
TEST(PackageLoader, TheFirstMarkerWinsOverALaterOne) {
    PackageBuilder b = MinimalPackage();
    // A decoy marker inside a later chunk body must not restart the stream.
    Bytes decoy(kPackageMarker, kPackageMarker + kMarkerLength);
    // The 64 filler bytes after the decoy marker give the chunk a body beyond the bare marker.
    decoy.insert(decoy.end(), 64, 0xEE);
    b.Chunk(0x2000, decoy);
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    // The expected title is the one MinimalPackage's variant produces, so the chunks read before
    // the decoy are still in effect after the walk ends.
    EXPECT_STREQ(LookupMessage(7, 0), "Fixture Product Setup");
}

// ---- The chunk walk ----

TEST(PackageLoader, LoadsConfigurationVariantAndArchiveValues) {
    // Checks the state a successful minimal load leaves behind, covering configuration, the
    // variant, the archive window and the run flags.
    PackageBuilder b = MinimalPackage();
    RunFixture run;
    Bytes file = b.Build();
    ASSERT_TRUE(run.Load(file));
    EXPECT_EQ(g_package.variantCount, 1);
    // With one variant and no preview record, variant 0 is the one selected.
    EXPECT_EQ(g_runState.currentVariant, 0);
    EXPECT_STREQ(g_runState.installFolder, "C:\\Fixture");
    // A single-file package serves as its own volume, so the volume path equals the package path.
    EXPECT_STREQ(g_runState.volumePath, g_runState.packagePath);
    EXPECT_EQ(g_archive.archiveBase, b.ArchiveLengthOffset());
    // Both archiveBytesInFile and volumeRemaining start at the full archive size, because the
    // whole archive lies in this one file.
    EXPECT_EQ(g_archive.archiveBytesInFile, b.archive.size());
    EXPECT_EQ(g_archive.volumeRemaining, b.archive.size());
    EXPECT_EQ(g_archive.volumeBase, 0u);
    EXPECT_FALSE(g_runState.silent);
    EXPECT_FALSE(g_runState.preview);
}

// The configuration and the variant chunk are written in each of the three forms; every form must
// give the same loaded title.
TEST(PackageLoader, PlainAndBothCompressedFormsLoadAlike) {
    for (Method m : {Method::kStored, Method::kZlib, Method::kBzip2}) {
        PackageBuilder b;
        b.Config(fixture::MinimalConfig(), m).Variant(fixture::MinimalVariant("Alike"), m);
        RunFixture run;
        // The method's numeric value is streamed into the message so a failure names which form
        // broke.
        ASSERT_TRUE(run.Load(b.Build())) << "method " << int(m);
        // The variant was named "Alike", and the title looked up is that name followed by "
        // Setup".
        EXPECT_STREQ(LookupMessage(7, 0), "Alike Setup");
    }
}

// Chunks with ids the loader does not handle, and chunks whose size is zero, must be passed over
// without ending or failing the walk.
TEST(PackageLoader, SkipsUnknownIdsAndEmptyChunks) {
    PackageBuilder b;
    // The size-0 configuration and variant-text chunks come before their real counterparts; they
    // must not count as records, or the real ones would follow a bogus first record.
    b.RawChunk(0x143C, 0, Text("not ours"))
        .RawChunk(0x2000, 0, Bytes(300, 0xAB))
        .RawChunk(kChunkConfig, 0, {})  // size 0: passed over, never handled
        .Config(fixture::MinimalConfig())
        .RawChunk(kChunkVariantTexts, 1, {})
        .Variant(fixture::MinimalVariant());
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    // Only one variant is counted, so the empty variant-text chunk did not add a record.
    EXPECT_EQ(g_package.variantCount, 1);
}

// 40 bytes all equal to the tag, so whichever picture was kept is identified by its first byte.
Bytes Picture(uint8_t tag) { return Bytes(40, tag); }

// Builds a screen-size table: a 32-bit count, then two 32-bit values per entry; three entries give
// 4 + 8 * 3 = 28 bytes.
Bytes Sizes(std::initializer_list<std::pair<int32_t, int32_t>> sizes) {
    Bytes t(4 + 8 * sizes.size());
    // The count is written first; each pair then follows at offsets 4, 12, 20 and so on.
    WriteU32(t.data(), static_cast<uint32_t>(sizes.size()));
    size_t at = 4;
    for (auto s : sizes) {
        WriteU32(&t[at], static_cast<uint32_t>(s.first));
        WriteU32(&t[at + 4], static_cast<uint32_t>(s.second));
        at += 8;
    }
    return t;
}

// Three table entries and three non-empty pictures, one of them zlib-compressed; the test expects
// the picture tagged 1 to be kept, so the empty chunk is not counted and the compressed one is
// counted like the others.
TEST(PackageLoader, KeepsThePictureChosenByTheScreenSizeTable) {
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkScreenSizes, Sizes({{800, 600}, {1280, 1024}, {1600, 1200}}))
        .RawChunk(kChunkBackgroundPicture, 0, {})  // empty: does not count
        .Chunk(kChunkBackgroundPicture, Picture(0))
        .Chunk(kChunkBackgroundPicture, Picture(1), Method::kZlib)
        .Chunk(kChunkBackgroundPicture, Picture(2));
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    // The kept block must be the whole 40-byte picture, not a truncated or merged one.
    ASSERT_EQ(g_package.backgroundPicture.length, 40u);
    EXPECT_EQ(g_package.backgroundPicture.data[0], 1);
}

// Without a screen-size table, no picture is kept even though two are present.
TEST(PackageLoader, KeepsNoPictureWithoutATable) {
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkBackgroundPicture, Picture(0)).Chunk(kChunkBackgroundPicture, Picture(1));
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_EQ(g_package.backgroundPicture.data, nullptr);
}

// On a continuation load, the screen-size table, picture and picture-table chunks are all present
// but none is kept.
TEST(PackageLoader, ContinuationSkipsPicturesAndExtension) {
    PackageBuilder b = MinimalPackage();
    // The archive is emptied because a continuation load refuses a file that still holds an
    // archive, as a later test shows.
    b.archive.clear();
    b.Chunk(kChunkScreenSizes, Sizes({{1024, 768}}))
        .Chunk(kChunkBackgroundPicture, Picture(7))
        .Chunk(kChunkPictureTable, Bytes(16, 1));
    RunFixture run;
    // Set after the fixture is built and before Load, which reads it.
    g_runState.continuation = 1;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_EQ(g_package.backgroundPicture.data, nullptr);
    EXPECT_EQ(g_package.pictureTable.data, nullptr);
}

// Chunks that belong to a variant attach to the most recent variant-text record, so each uninstall
// section lands with the variant written just before it.
TEST(PackageLoader, PerVariantChunksGoToTheLastTextRecord) {
    PackageBuilder b;
    b.Config(fixture::MinimalConfig())
        .Variant(fixture::MinimalVariant("First", "C:\\One"))
        .Chunk(kChunkUninstallData,
               kpack::UninstallSection(kSectionVariantUninstall, Text("first data")))
        .Variant(fixture::MinimalVariant("Second", "C:\\Two"))
        .Chunk(kChunkUninstallData,
               kpack::UninstallSection(kSectionVariantUninstall, Text("second data")),
               Method::kBzip2);
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    ASSERT_EQ(g_package.variantCount, 2);
    // Each holds one section: its 8-byte header, then the text.
    EXPECT_STREQ(reinterpret_cast<char*>(g_package.variants[0].uninstallData.data + 8),
                 "first data");
    EXPECT_STREQ(reinterpret_cast<char*>(g_package.variants[1].uninstallData.data + 8),
                 "second data");
    // The second variant keeps its own folder, separate from the first's.
    EXPECT_STREQ(g_package.variants[1].folder, "C:\\Two");
    EXPECT_STREQ(LookupMessage(7, 0), "First Setup");  // variant 0 is selected
}

// A page-preview record marks the run as a preview, picks the variant it names, and makes a file
// without any archive acceptable.
TEST(PackageLoader, PreviewRecordSelectsItsVariantAndNeedsNoArchive) {
    PackageBuilder b;
    b.Config(fixture::MinimalConfig())
        .Variant(fixture::MinimalVariant("First"))
        .Variant(fixture::MinimalVariant("Second"));
    // Four bytes: a 16-bit page type at offset 0 (3 here) and a 16-bit variant index at offset 2
    // (1 here).
    Bytes preview(4);
    WriteU16(preview.data(), 3);
    WriteU16(preview.data() + 2, 1);
    b.Chunk(kChunkPagePreview, preview);
    // A 100-byte archive is built only so it can be cut off again below, leaving the records
    // exactly as a full file would have them.
    b.archive = Bytes(100, 1);
    Bytes file = b.Build();
    file.resize(file.size() - 100);  // no archive at all: still complete
    RunFixture run;
    ASSERT_TRUE(run.Load(file));
    EXPECT_TRUE(g_runState.preview);
    EXPECT_EQ(g_package.previewPageType, 3);
    // The preview's index 1 chooses the second variant instead of the default 0.
    EXPECT_EQ(g_runState.currentVariant, 1);
    EXPECT_STREQ(LookupMessage(7, 0), "Second Setup");
}

// ---- /V and the unattended flag ----

TEST(PackageLoader, UnattendedFlagMakesTheRunSilentUnlessTheWizardIsForced) {
    {
        RunFixture run;
        // With the unattended flag the run becomes silent, and the flag stays set in the loaded
        // configuration.
        ASSERT_TRUE(run.Load(MinimalPackage(kUnattended).Build()));
        EXPECT_TRUE(g_runState.silent);
        EXPECT_TRUE(ConfigFlags(g_package.config) & kUnattended);
    }
    {
        RunFixture run;
        // Forcing the wizard must win over the package's unattended flag.
        g_runState.forceWizard = true;
        ASSERT_TRUE(run.Load(MinimalPackage(kUnattended | kGradient).Build()));
        EXPECT_FALSE(g_runState.silent);
        // Only kUnattended is removed; kGradient survives, so the loader clears that one bit, not
        // the whole flag word.
        EXPECT_EQ(ConfigFlags(g_package.config), uint32_t{kGradient});
    }
}

// ---- Completeness ----

TEST(PackageLoader, AFileCutInsideTheArchiveIsIncomplete) {
    // A file must hold its whole archive to count as complete; dropping the last byte is enough to
    // refuse it.
    PackageBuilder b = MinimalPackage();
    b.archive = Bytes(5000, 0x5A);
    Bytes file = b.Build();
    RunFixture run;
    // The copy ends one byte short of the 5000-byte archive.
    Bytes cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(run.Load(cut));
    EXPECT_EQ(g_runState.currentVariant, 0);  // the message came from the selected variant
}

TEST(PackageLoader, AFileCutRightAfterTheEndRecordIsCompleteOnlyWhenContinuing) {
    PackageBuilder b = MinimalPackage();
    b.archive = Bytes(5000, 0x5A);
    Bytes file = b.Build();
    // The cut keeps everything up to and including the 4 bytes at ArchiveLengthOffset, so the file
    // ends right after the end record and holds no archive bytes.
    Bytes cut(file.begin(), file.begin() + b.ArchiveLengthOffset() + 4);
    {
        RunFixture run;
        // A normal run needs the archive, so the cut file is refused.
        EXPECT_FALSE(run.Load(cut));
    }
    {
        RunFixture run;
        g_runState.continuation = 1;
        // A continuation run needs no archive, so the same cut file is accepted.
        EXPECT_TRUE(run.Load(cut));
    }
    {
        RunFixture run;  // a continuation copy must hold no archive
        g_runState.continuation = 1;
        EXPECT_FALSE(run.Load(file));
    }
}

// Trailing bytes past the archive are tolerated: 77 zero bytes appended after a complete package
// still load.
TEST(PackageLoader, ExtraBytesAfterTheArchiveStillCountAsComplete) {
    Bytes file = MinimalPackage().Build();
    file.insert(file.end(), 77, 0);
    RunFixture run;
    EXPECT_TRUE(run.Load(file));
}

// ---- Decompression failures and their detail codes ----

Bytes Frame(uint32_t size, uint8_t method, const Bytes& stream) {
    // Builds a compressed chunk body: a 32-bit announced size, one method byte, then the stream;
    // in these cases 1 is used with a zlib stream, 2 with bzip2 and 3 as an unknown method.
    Bytes body(5);
    WriteU32(body.data(), size);
    body[4] = method;
    body.insert(body.end(), stream.begin(), stream.end());
    return body;
}

// One damaged-frame case: its name, the chunk body to store as-is, and the detail code expected
// afterwards.
struct FrameCase {
    const char* name;
    Bytes body;
    // Expected LastDecompressionError after the failed load; 0 for the unknown method, which fails
    // without setting a code.
    uint16_t detail;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class DamagedFrame : public ::testing::TestWithParam<FrameCase> {};

// The frame goes into the title chunk; whatever the damage, the load must fail and leave exactly
// the case's detail code.
TEST_P(DamagedFrame, FailsTheLoadWithItsDetailCode) {
    PackageBuilder b = MinimalPackage();
    // RawChunk stores the body untouched with the compressed flag set, so the builder does not
    // wrap it in a frame of its own.
    b.RawChunk(kChunkTitleText, kChunkFlagCompressed, GetParam().body);
    RunFixture run;
    // Reset right before the load so a stale code cannot make the check pass.
    LastDecompressionError = 0;
    EXPECT_FALSE(run.Load(b.Build()));
    EXPECT_EQ(LastDecompressionError, GetParam().detail);
}

// Damages the stream after its header, so the decoder fails inside the data.
Bytes Corrupted(Bytes stream) {
    // Starting at byte 10 leaves the stream's opening bytes intact, so the decoder accepts the
    // start and fails later; bytes 10, 13, 16 and so on are each XORed with 0x5A.
    for (size_t i = 10; i < stream.size(); i += 3) stream[i] ^= 0x5A;
    return stream;
}

// Long enough that both compressors emit a stream with data after its header, which Corrupted
// needs to reach.
const Bytes kText = Text("A title that is long enough to compress into a real stream.");

// An announced size smaller than the stream's output and one larger than it give the same zlib
// code, and corruption gives a different one; bzip2 has its own codes, and the unknown method 3
// gives 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, DamagedFrame,
    ::testing::Values(FrameCase{"zlib_longer_than_announced",
                                Frame(10, 1, kpack::CompressStream(Method::kZlib, kText)), 0x31FB},
                      FrameCase{"zlib_corrupt",
                                Frame(static_cast<uint32_t>(kText.size()), 1,
                                      Corrupted(kpack::CompressStream(Method::kZlib, kText))),
                                0x31FD},
                      FrameCase{"zlib_short_of_announced",
                                Frame(static_cast<uint32_t>(kText.size()) + 10, 1,
                                      kpack::CompressStream(Method::kZlib, kText)),
                                0x31FB},
                      FrameCase{"bzip2_longer_than_announced",
                                Frame(10, 2, kpack::CompressStream(Method::kBzip2, kText)), 0x41F8},
                      FrameCase{"bzip2_corrupt",
                                Frame(static_cast<uint32_t>(kText.size()), 2,
                                      Corrupted(kpack::CompressStream(Method::kBzip2, kText))),
                                0x41FC},
                      FrameCase{"unknown_method",
                                Frame(static_cast<uint32_t>(kText.size()), 3,
                                      kpack::CompressStream(Method::kZlib, kText)),
                                0}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// A successful load must reset any earlier decompression detail code to 0.
TEST(PackageLoader, ASuccessfulLoadClearsTheDetailCode) {
    LastDecompressionError = 0x31FB;
    RunFixture run;
    // Set again after the fixture is built, so the stale value is certainly present when Load runs
    // whatever the fixture's constructor does.
    LastDecompressionError = 0x31FB;
    ASSERT_TRUE(run.Load(MinimalPackage().Build()));
    EXPECT_EQ(LastDecompressionError, 0);
}

// ---- Damaged containers fail cleanly ----

struct DamageCase {
    // Case name, also used as the gtest test name.
    const char* name;
    // Builds the damaged file when the test runs, so each case starts from a fresh builder.
    Bytes (*make)();
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPackage : public ::testing::TestWithParam<DamageCase> {};

// Each damaged container must make Load return false instead of loading partly.
TEST_P(DamagedPackage, IsRejected) {
    RunFixture run;
    EXPECT_FALSE(run.Load(GetParam().make()));
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedPackage,
    ::testing::Values(
        DamageCase{"chunk_runs_past_the_file",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       Bytes file = b.Build();
                       // Eight bytes: a 16-bit title-chunk id at offset 0 and a 32-bit size of
                       // 0x7FFFFFF0 at offset 4, far larger than the file.
                       Bytes tail(8);
                       WriteU16(tail.data(), kChunkTitleText);
                       WriteU32(tail.data() + 4, 0x7FFFFFF0u);
                       // ArchiveLengthOffset minus the header size is where the end record's
                       // header starts, so the oversized chunk lands just before it.
                       size_t at = b.ArchiveLengthOffset() - kChunkHeaderSize;
                       file.insert(file.begin() + static_cast<long>(at), tail.begin(), tail.end());
                       return file;
                   }},
        DamageCase{"absurd_uncompressed_size",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       // The frame announces 0xFFFFFFF0 bytes for a stream that holds only kText,
                       // and the loader must refuse that size.
                       b.RawChunk(
                           kChunkTitleText, kChunkFlagCompressed,
                           Frame(0xFFFFFFF0u, 1, kpack::CompressStream(Method::kZlib, kText)));
                       return b.Build();
                   }},
        DamageCase{"no_end_record",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       Bytes file = b.Build();
                       // Cutting at the start of the end record's header removes the end record
                       // and everything after it.
                       file.resize(b.ArchiveLengthOffset() - kChunkHeaderSize);
                       return file;
                   }},
        DamageCase{"no_configuration",
                   [] {
                       PackageBuilder b;
                       // Only a variant is written, so no configuration record exists.
                       b.Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"no_variant",
                   [] {
                       PackageBuilder b;
                       // Only a configuration is written, so no variant record exists.
                       b.Config(fixture::MinimalConfig());
                       return b.Build();
                   }},
        DamageCase{"variant_chunk_before_any_variant",
                   [] {
                       PackageBuilder b;
                       // An uninstall-data chunk arrives with no variant before it to attach to,
                       // which must fail rather than be dropped.
                       b.Config(fixture::MinimalConfig())
                           .Chunk(kChunkUninstallData, Text("orphan"))
                           .Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"seventeen_variants",
                   [] {
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig());
                       // Seventeen variant records must be refused; the minimal package's single
                       // one loads.
                       for (int i = 0; i < 17; ++i) b.Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"preview_names_a_missing_variant",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       Bytes preview(4);
                       // The page type stays 0 and the index is set to 1, but the minimal package
                       // holds only variant 0.
                       WriteU16(preview.data() + 2, 1);
                       b.Chunk(kChunkPagePreview, preview);
                       return b.Build();
                   }},
        DamageCase{"config_string_offset_outside",
                   [] {
                       Bytes config = kpack::BuildConfigRecord(fixture::MinimalConfig());
                       // The 32-bit value at byte 104 of the configuration record is set to 10
                       // past the record's end, and the loader must not follow it.
                       WriteU32(config.data() + 104, static_cast<uint32_t>(config.size()) + 10);
                       PackageBuilder b;
                       b.Chunk(kChunkConfig, config).Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"config_page_offset_outside",
                   [] {
                       Bytes config = kpack::BuildConfigRecord(fixture::MinimalConfig());
                       // The 32-bit value at byte 126 + 4 * 3 is set to 0xFFFFFF00, far outside
                       // the record.
                       WriteU32(config.data() + 126 + 4 * 3, 0xFFFFFF00u);
                       PackageBuilder b;
                       b.Chunk(kChunkConfig, config).Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"variant_section_runs_past_record",
                   [] {
                       Bytes variant = kpack::BuildVariantRecord(fixture::MinimalVariant());
                       // Reads the offset stored at byte 86 + 4 * 7, then writes a 16-bit count of
                       // 500 at that offset, more than the section holds; the inline comment gives
                       // the effect.
                       uint32_t section7 = ReadU32(variant.data() + 86 + 4 * 7);
                       WriteU16(variant.data() + section7, 500);  // more strings than there are
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig()).Chunk(kChunkVariantTexts, variant);
                       return b.Build();
                   }},
        DamageCase{"variant_string_without_terminator",
                   [] {
                       Bytes variant = kpack::BuildVariantRecord(fixture::MinimalVariant());
                       // Points the 32-bit value at byte 12 at the record's last byte, which is
                       // then made 'x', so the string it names runs off the end without a
                       // terminator.
                       WriteU32(variant.data() + 12, static_cast<uint32_t>(variant.size()) - 1);
                       variant.back() = 'x';
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig()).Chunk(kChunkVariantTexts, variant);
                       return b.Build();
                   }},
        DamageCase{"file_list_record_size_past_chunk",
                   [] {
                       // A list count of 1 followed by a 16-bit record size of 200, but only 50
                       // bytes of list after the count.
                       Bytes list(4 + 50, 0);
                       WriteU32(list.data(), 1);
                       WriteU16(list.data() + 4, 200);
                       PackageBuilder b = MinimalPackage();
                       b.Chunk(kChunkFileList, list);
                       return b.Build();
                   }},
        DamageCase{"second_config_undecodable",
                   [] {
                       // The first record is replaced, and freed, before the
                       // second turns out to be unreadable.
                       PackageBuilder b = MinimalPackage();
                       // MinimalPackage already holds a good configuration; this second one
                       // announces 500 bytes from a corrupted stream.
                       b.RawChunk(
                           kChunkConfig, kChunkFlagCompressed,
                           Frame(500, 1,
                                 Corrupted(kpack::CompressStream(Method::kZlib, Bytes(500, 7)))));
                       return b.Build();
                   }},
        DamageCase{"empty_file", [] { return Bytes(); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// ---- Every record is checked before anything runs ----

// A package with one change list (given in its plain form) after its variant.
Bytes WithList(uint16_t id, const Bytes& plain) {
    // Change lists are stored scrambled, starting from a value derived from the chunk id, so each
    // test passes the plain body and the id.
    PackageBuilder b = MinimalPackage();
    b.Chunk(id, kpack::ScrambledList(plain, ChangeListScrambleStart(id)));
    return b.Build();
}

// An INI change whose file, section and key default to a usable entry, so a test only overrides
// the part it damages.
kpack::IniChange Ini(const std::string& file, const std::string& section = "Paths",
                     const std::string& key = "Root") {
    kpack::IniChange c;
    c.file = file;
    c.section = section;
    c.key = key;
    c.value = "#InstallDir#";
    return c;
}
Bytes IniList(const kpack::IniChange& c) {
    return WithList(kChunkIniList, kpack::IniListBody({c}));
}

// A one-record registry list; root defaults to 1, with no flags and value name "Folder".
Bytes RegistryList(const std::string& key, uint32_t root = 1, uint8_t flags = 0,
                   const std::string& name = "Folder") {
    kpack::RegistryChange c;
    c.root = root;
    c.flags = flags;
    c.key = key;
    c.valueName = name;
    c.data = "#InstallDir#";
    return WithList(kChunkRegistryList, kpack::RegistryListBody({c}));
}

// One file-edit change with fixed text and pattern; only the file varies.
kpack::FileEditChange Edit(const std::string& file) {
    kpack::FileEditChange c;
    c.file = file;
    c.text = "Installed";
    c.pattern = "[Paths]";
    return c;
}
// The named edit is followed by a second, valid one for "b.txt", so a refusal comes from the first
// record and not from the list ending.
Bytes EditList(const std::string& file) {
    return WithList(kChunkFileEditList, kpack::FileEditListBody({Edit(file), Edit("b.txt")}));
}

// A list body of three good records, then `damage` applied to it.
Bytes DamagedIniList(void (*damage)(Bytes&)) {
    // Three records give the damage lambdas room: cutting, recounting or trimming the tail each
    // leave the bytes and the count in disagreement.
    Bytes body = kpack::IniListBody({Ini("a.ini"), Ini("b.ini"), Ini("c.ini")});
    damage(body);
    return WithList(kChunkIniList, body);
}

// A file entry of kind file by default, for every OS flag, with only its relative path string set.
kpack::FileEntryInput Entry(const std::string& path, uint16_t kind = kKindFile) {
    kpack::FileEntryInput e;
    e.kind = kind;
    e.flags = kOsAll;
    e.strings[kRelativePath] = path;
    return e;
}
// Damage is applied to the built list before it is wrapped in a chunk; an uninstaller chunk,
// zlib-compressed, is added only when one is given.
Bytes WithFiles(const std::vector<kpack::FileEntryInput>& entries, const Bytes& uninstaller = {},
                void (*damage)(Bytes&) = nullptr) {
    Bytes list = kpack::BuildFileList(entries);
    if (damage) damage(list);
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkFileList, list);
    if (!uninstaller.empty()) b.Chunk(kChunkUninstaller, uninstaller, Method::kZlib);
    return b.Build();
}

// The variant record with the string at field `field` made empty in place.
Bytes WithEmptiedVariantString(uint32_t field) {
    kpack::VariantRecordInput v = fixture::MinimalVariant();
    // Both remember flags are set so every registry and INI place string is in use and gets
    // checked.
    v.variantFlags = kRememberFolderInRegistry | kRememberFolderInIni;
    v.folderRegKey = "Software\\Kestrel";
    v.folderRegValue = "InstallDir";
    v.folderIniFile = "#Windows#\\kestrel.ini";
    v.folderIniSection = "Setup";
    v.folderIniKey = "Folder";
    Bytes record = kpack::BuildVariantRecord(v);
    // The 32-bit value at `field` is the string's offset in the record; zeroing the byte there
    // empties the string without changing the record's size, and field 0 leaves the record as
    // built.
    if (field) record[ReadU32(record.data() + field)] = 0;
    PackageBuilder b;
    b.Config(fixture::MinimalConfig()).Chunk(kChunkVariantTexts, record);
    return b.Build();
}

// One record case: a name, a builder for the file, and the expected reason text.
struct RecordCase {
    const char* name;
    Bytes (*make)();
    const char* reason;  // part of the refusal shown; null: the package loads
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// Last text passed to the informing hook while a case runs.
std::string g_shown;
// Stands in for the interface's inform hook and keeps only the latest text; the bool argument is
// ignored.
void KeepShownText(const char* text, bool) { g_shown = text; }

class CheckedRecords : public ::testing::TestWithParam<RecordCase> {};

// Runs the loader with the inform hook captured, then the inspector on the same file, and expects
// both to agree on whether the package is damaged.
TEST_P(CheckedRecords, AreRefusedWithTheirReasonOrLoad) {
    const RecordCase& c = GetParam();
    const UserInterface saved = g_userInterface;
    g_userInterface.inform = KeepShownText;
    g_shown.clear();
    RunFixture run;
    const bool loaded = run.Load(c.make());
    // Restored before any check runs, so later tests get the real hook back.
    g_userInterface = saved;
    // The inspector reads with the same checks: it calls damaged exactly
    // what the installer refuses.
    std::ostringstream inspected;
    // run.path is the file the fixture loaded, so the inspector reads the very same bytes.
    kpack::InspectPackage(run.path, inspected, "");
    const bool damaged = inspected.str().find("DAMAGED") != std::string::npos;
    if (!c.reason) {
        EXPECT_TRUE(loaded);
        EXPECT_EQ(g_shown, "");
        EXPECT_FALSE(damaged) << inspected.str();
        return;
    }
    EXPECT_FALSE(loaded);
    // rfind from position 0 matches only at the start, so the text must begin with the fixed
    // refusal heading.
    EXPECT_EQ(g_shown.rfind("This file contains invalid data.\n\n", 0), 0u) << g_shown;
    // The reason only has to appear somewhere in the shown text, which lets short reasons match
    // longer messages that name the entry.
    EXPECT_NE(g_shown.find(c.reason), std::string::npos) << g_shown;
    EXPECT_TRUE(damaged) << inspected.str();
}

// Each reason is a substring of the expected message; cases with a null reason must load with
// nothing shown and no DAMAGED verdict from the inspector.
INSTANTIATE_TEST_SUITE_P(
    Records, CheckedRecords,
    ::testing::Values(
        // Lists whose count and bytes disagree.
        RecordCase{"ini_list_of_one_byte",
                   [] { return DamagedIniList([](Bytes& b) { b.resize(1); }); },
                   "a change list is cut short or damaged"},
        RecordCase{"ini_count_beyond_its_records",
                   [] { return DamagedIniList([](Bytes& b) { WriteU16(b.data(), 4); }); },
                   "a change list is cut short or damaged"},
        RecordCase{"ini_bytes_after_the_counted_records",
                   [] { return DamagedIniList([](Bytes& b) { WriteU16(b.data(), 2); }); },
                   "a change list is cut short or damaged"},
        RecordCase{"ini_last_record_cut",
                   [] { return DamagedIniList([](Bytes& b) { b.resize(b.size() - 4); }); },
                   "a change list is cut short or damaged"},
        RecordCase{"edit_list_cut_to_six_bytes",
                   [] {
                       // A one-record edit list cut down to its first 6 bytes.
                       Bytes body = kpack::FileEditListBody({Edit("a.txt")});
                       body.resize(6);
                       return WithList(kChunkFileEditList, body);
                   },
                   "a change list is cut short or damaged"},
        RecordCase{"edit_pattern_past_the_list",
                   [] {
                       Bytes body = kpack::FileEditListBody({Edit("a.txt")});
                       WriteU32(body.data() + 2 + 4, 9);  // the pattern length
                       return WithList(kChunkFileEditList, body);
                   },
                   "a change list is cut short or damaged"},
        RecordCase{"registry_record_without_its_data",
                   [] {
                       // Only the key is set; the list holds two identical records, and dropping
                       // the final byte leaves the second one incomplete.
                       kpack::RegistryChange c;
                       c.key = "Software\\K";
                       Bytes body = kpack::RegistryListBody({c, c});
                       body.pop_back();  // the second record's last terminator
                       return WithList(kChunkRegistryList, body);
                   },
                   "a change list is cut short or damaged"},
        // Places that a list entry cannot mean.
        RecordCase{"ini_file_climbing_out", [] { return IniList(Ini("data\\..\\..\\up.ini")); },
                   "data\\..\\..\\up.ini: its file has a part made only of dots"},
        RecordCase{"ini_file_climbing_out_with_slashes",
                   [] { return IniList(Ini("#InstallDir#/data/../../up.ini")); },
                   "made only of dots"},
        RecordCase{"ini_file_dots_and_blanks",
                   [] { return IniList(Ini("#InstallDir#\\. .\\x.ini")); }, "made only of dots"},
        RecordCase{"ini_file_at_the_current_drive_root", [] { return IniList(Ini("\\extra.ini")); },
                   "root of the current drive"},
        RecordCase{"ini_file_with_a_control_character",
                   [] { return IniList(Ini("#Install\x04ir#\\extra.ini")); }, "control characters"},
        RecordCase{"ini_file_empty", [] { return IniList(Ini("")); }, "its file is empty"},
        RecordCase{"ini_without_section", [] { return IniList(Ini("a.ini", "", "Root")); },
                   "a.ini: an INI entry names no section or key"},
        RecordCase{"ini_without_key", [] { return IniList(Ini("a.ini", "Paths", "")); },
                   "names no section or key"},
        RecordCase{"ini_key_with_a_control_character",
                   [] { return IniList(Ini("a.ini", "Paths", "R\x0foot")); },
                   "names no section or key"},
        RecordCase{"registry_empty_key", [] { return RegistryList(""); },
                   "a registry entry names no key"},
        RecordCase{"registry_empty_key_deleting",
                   [] { return RegistryList("", 1, kRegDelete, ""); },
                   "a registry entry names no key"},
        RecordCase{"registry_key_with_a_control_character",
                   [] {
                       // The literal is split after \x04 because a hex escape would otherwise
                       // absorb the following 'f', a hex digit, and give a different character.
                       return RegistryList(
                           "S\x04"
                           "ftware\\Kestrel");
                   },
                   "names no key"},
        RecordCase{"edit_file_climbing_out", [] { return EditList("#InstallDir#\\..\\x.txt"); },
                   "#InstallDir#\\..\\x.txt: its file has a part made only of dots"},
        // What a list may hold and still load.
        RecordCase{"lists_of_no_records",
                   [] {
                       // Two zero bytes form a list whose count is 0 and that holds nothing more;
                       // all three list kinds must accept that.
                       PackageBuilder b = MinimalPackage();
                       for (uint16_t id : {kChunkIniList, kChunkRegistryList, kChunkFileEditList})
                           b.Chunk(id,
                                   kpack::ScrambledList(Bytes(2, 0), ChangeListScrambleStart(id)));
                       return b.Build();
                   },
                   nullptr},
        RecordCase{"ini_files_of_every_allowed_form",
                   [] {
                       // Accepted forms: a bare name, dots inside a name part, a drive path, a UNC
                       // path, a #…# folder prefix, and a part that starts with dots but holds
                       // more.
                       return WithList(
                           kChunkIniList,
                           kpack::IniListBody({Ini("kestrel.ini"), Ini("data\\a..b.ini"),
                                               Ini("C:\\x.ini"), Ini("\\\\server\\share\\x.ini"),
                                               Ini("#Windows#\\x.ini"), Ini("..x.ini")}));
                   },
                   nullptr},
        RecordCase{"registry_root_seven_and_whole_key_deletion",
                   [] { return RegistryList("Software\\Kestrel", 7, kRegDelete, ""); }, nullptr},
        RecordCase{"edit_of_a_package_file", [] { return EditList("data\\greeting.txt"); },
                   nullptr},
        RecordCase{"compressed_list",
                   [] {
                       // The list is scrambled, then bzip2-compressed, and must still pass the
                       // checks once decoded.
                       PackageBuilder b = MinimalPackage();
                       b.Chunk(kChunkIniList,
                               kpack::ScrambledList(kpack::IniListBody({Ini("a.ini")}),
                                                    kIniListScramble),
                               Method::kBzip2);
                       return b.Build();
                   },
                   nullptr},
        // The places a variant remembers its folder in.
        RecordCase{"variant_folder_registry_key_empty",
                   [] { return WithEmptiedVariantString(variant_layout::folderRegKey); },
                   "a place that remembers the folder is empty"},
        RecordCase{"variant_folder_ini_section_empty",
                   [] { return WithEmptiedVariantString(variant_layout::folderIniSection); },
                   "a place that remembers the folder is empty"},
        RecordCase{"variant_folder_ini_file_empty",
                   [] { return WithEmptiedVariantString(variant_layout::folderIniFile); },
                   "its file is empty"},
        RecordCase{"variant_folder_places_sound", [] { return WithEmptiedVariantString(0); },
                   nullptr},
        // File entries whose record disagrees with its flags.
        RecordCase{"entry_announcing_a_version_block_it_lacks",
                   [] {
                       // 20 characters before "dll": read with a version
                       // block, the strings still end where the record does.
                       return WithFiles({Entry("system\\kestrel-hook.dll")}, {}, [](Bytes& list) {
                           // Sets the compare-version flag on an entry built without a version
                           // block, so the record no longer matches what its flags announce.
                           WriteU32(list.data() + 4 + entry_layout::flags,
                                    kOsAll | kCompareVersion);
                       });
                   },
                   "the file list is damaged"},
        RecordCase{"entry_with_a_byte_after_its_strings",
                   [] {
                       return WithFiles({Entry("a.txt")}, {}, [](Bytes& list) {
                           // The record size grows by one and one byte is appended, so the sizes
                           // agree but a stray byte follows the entry's strings.
                           WriteU16(list.data() + 4, ReadU16(list.data() + 4) + 1);
                           list.push_back('x');
                       });
                   },
                   "the file list is damaged"},
        RecordCase{"file_list_with_bytes_after_its_entries",
                   [] { return WithFiles({Entry("a.txt")}, {}, [](Bytes& l) { l.push_back(0); }); },
                   "the file list is damaged"},
        RecordCase{"entry_with_version_block_and_times",
                   [] {
                       // An entry whose version, language and time flags are all set, with
                       // matching data supplied to the builder, must load.
                       kpack::FileEntryInput e = Entry("system\\kestrel-hook.dll");
                       e.flags |= kCompareVersion | kCompareLanguage | kHasFileTimes;
                       e.version.versionMs = 0x00010002;
                       e.version.language = 0x0409;
                       return WithFiles({e});
                   },
                   nullptr},
        // The uninstaller program, and entries that need it.
        RecordCase{"uninstaller_kind_without_uninstaller",
                   [] { return WithFiles({Entry("readme.txt", kKindUninstaller)}); },
                   "readme.txt: an entry of the uninstaller kind, in a package without an "
                   "uninstaller program"},
        RecordCase{"uninstaller_kind_in_a_later_variant_without_uninstaller",
                   [] {
                       // The first variant is fine; the second variant's list holds an
                       // uninstaller-kind entry and no uninstaller chunk exists, so the whole
                       // package is refused.
                       PackageBuilder b = MinimalPackage();
                       b.Chunk(kChunkFileList, kpack::BuildFileList({Entry("a.txt")}))
                           .Variant(fixture::MinimalVariant("Second"))
                           .Chunk(kChunkFileList,
                                  kpack::BuildFileList({Entry("Uninstall.exe", kKindUninstaller)}));
                       return b.Build();
                   },
                   "Uninstall.exe: an entry of the uninstaller kind"},
        RecordCase{"uninstaller_kind_with_its_program_after_the_list",
                   [] {
                       // The uninstaller chunk comes after the file list that needs it and is
                       // still accepted.
                       return WithFiles({Entry("Uninstall.exe", kKindUninstaller)},
                                        fixture::ProgramImage("uninstaller"));
                   },
                   nullptr},
        RecordCase{"uninstaller_of_no_bytes_is_none",
                   [] {
                       // An uninstaller chunk of no bytes is treated as no uninstaller, which is
                       // acceptable when no entry needs one.
                       PackageBuilder b = MinimalPackage();
                       b.Chunk(kChunkUninstaller, Bytes(), Method::kZlib);
                       return b.Build();
                   },
                   nullptr},
        RecordCase{"uninstaller_of_no_bytes_for_an_uninstaller_entry",
                   [] {
                       // The same empty uninstaller does not satisfy an uninstaller-kind entry.
                       PackageBuilder b = MinimalPackage();
                       b.Chunk(kChunkFileList,
                               kpack::BuildFileList({Entry("Uninstall.exe", kKindUninstaller)}))
                           .Chunk(kChunkUninstaller, Bytes(), Method::kZlib);
                       return b.Build();
                   },
                   "Uninstall.exe: an entry of the uninstaller kind"},
        RecordCase{"uninstaller_that_is_no_program",
                   [] { return WithFiles({}, fixture::Text("MZ but no PE header follows")); },
                   "the uninstaller program is not a Windows program"},
        RecordCase{"uninstaller_stored_as_its_compressed_bytes",
                   [] {
                       // The compressed flag cleared: the frame is read as the program.
                       PackageBuilder b = MinimalPackage();
                       b.RawChunk(
                           kChunkUninstaller, 0,
                           Frame(0x58, kMethodZlib,
                                 kpack::CompressStream(Method::kZlib, fixture::ProgramImage())));
                       return b.Build();
                   },
                   "the uninstaller program is not a Windows program"}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// The inspector must name the uninstaller entry that has no program and still decode its stored
// member as ordinary file data.
TEST(PackageLoader, TheInspectorNamesTheUninstallerEntryThatHasNoProgram) {
    // The entry's data is an ordinary file's, not uninstaller sections: it is
    // the missing program that is reported, not its data.
    PackageBuilder b = MinimalPackage();
    kpack::FileEntryInput e = Entry("readme.txt", kKindUninstaller);
    // The archive's single member is one method byte followed by the zlib stream of the file's
    // text.
    const Bytes member = {kMethodZlib};
    b.archive = member;
    const Bytes stream = kpack::CompressStream(Method::kZlib, Text("readme"));
    b.archive.insert(b.archive.end(), stream.begin(), stream.end());
    // The stored size covers the method byte and the stream together.
    e.storedSize = static_cast<uint32_t>(b.archive.size());
    e.fileSize = 7;
    // The file size and the sum cover the same 7 bytes of Text("readme").
    e.fileSum = RotateSum(Text("readme").data(), 7, 0);
    b.Chunk(kChunkFileList, kpack::BuildFileList({e}));
    const std::string path = fixture::TempFileName("inspected");
    fixture::WriteFile(path, b.Build());
    std::ostringstream out;
    // The inspector is expected to return 1 for this package.
    EXPECT_EQ(kpack::InspectPackage(path, out), 1);
    // The temporary file is removed before the output checks, so a failed expectation does not
    // leave it behind.
    remove(path.c_str());
    EXPECT_NE(out.str().find("DAMAGED: \"readme.txt\": an entry of the uninstaller kind, in a "
                             "package without an uninstaller program"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("the program, then"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1 stored members decoded, 0 entries with bad data"),
              std::string::npos)
        << out.str();
}

// In an unattended package a refused change list still fails the load but shows no text.
TEST(PackageLoader, ARefusedListSaysNothingWhenUnattended) {
    const UserInterface saved = g_userInterface;
    g_userInterface.inform = KeepShownText;
    g_shown.clear();
    RunFixture run;
    PackageBuilder b = MinimalPackage(kUnattended);
    // A one-byte list is too short to hold its count, as in the ini_list_of_one_byte case.
    b.Chunk(kChunkRegistryList, kpack::ScrambledList(Bytes(1, 0), kRegistryListScramble));
    EXPECT_FALSE(run.Load(b.Build()));
    g_userInterface = saved;
    EXPECT_EQ(g_shown, "");
}

// After passing the checks, a list is kept exactly as stored, still scrambled, not in its decoded
// form.
TEST(PackageLoader, AnAcceptedListIsKeptInItsStoredForm) {
    const Bytes stored = kpack::ScrambledList(kpack::IniListBody({Ini("a.ini")}), kIniListScramble);
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkIniList, stored);
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    const Block& list = g_package.variants[0].iniList;
    // Compares the kept block byte for byte with the scrambled bytes written into the chunk.
    EXPECT_EQ(Bytes(list.data, list.data + list.length), stored);
}

// ---- The extension library's check word ----

Bytes ExtensionChunk(const Bytes& image, const uint8_t key[10], bool valid) {
    // The chunk body is a 32-bit check word followed by the image; the word is computed from the
    // image's length and the 10-byte key.
    Bytes body(4);
    uint32_t word = ExtensionCheckWord(static_cast<uint32_t>(image.size()), key);
    // An invalid word differs from the right one only in its lowest bit, so a mismatch of one bit
    // is enough for refusal.
    WriteU32(body.data(), valid ? word : word ^ 1);
    body.insert(body.end(), image.begin(), image.end());
    return body;
}

TEST(PackageLoader, ExtensionImageIsKeptOnlyWithTheRightCheckWord) {
    kpack::ConfigRecordInput config = fixture::MinimalConfig();
    // A key with no zero bytes: 3, 10, 17 and so on up to 66.
    for (int i = 0; i < 10; ++i) config.extensionKey[i] = static_cast<uint8_t>(i * 7 + 3);
    const Bytes first(100, 0x11), second(60, 0x22);

    struct Case {
        // Whether each of the two extension chunks carries the right check word.
        bool firstValid, secondValid;
        uint8_t kept;  // 0 = none
    } cases[] = {{true, true, 0x11}, {false, true, 0x22}, {false, false, 0}, {true, false, 0x11}};
    for (const Case& c : cases) {
        PackageBuilder b;
        b.Config(config)
            .Variant(fixture::MinimalVariant())
            .Chunk(kChunkExtensionImage,
                   ExtensionChunk(first, config.extensionKey.data(), c.firstValid))
            .Chunk(kChunkExtensionImage,
                   ExtensionChunk(second, config.extensionKey.data(), c.secondValid),
                   Method::kZlib);
        RunFixture run;
        ASSERT_TRUE(run.Load(b.Build()));
        if (c.kept == 0) {
            EXPECT_EQ(g_package.extensionImage, nullptr);
        } else {
            ASSERT_NE(g_package.extensionImage, nullptr);
            EXPECT_EQ(g_package.extensionImage[0], c.kept);
            // The length tells the two images apart as well: 100 bytes for the first and 60 for
            // the second.
            EXPECT_EQ(g_package.extensionImageLength, c.kept == 0x11 ? 100u : 60u);
        }
    }
}

}  // namespace

// ---- The largest chunk, shared with the package writer ----

TEST(PackageLoader, AChunkOfTheLargestSizeLoadsAndOneByteMoreIsRefused) {
    // kMaxChunkBody zero bytes, the largest body the loader accepts.
    const Bytes largest(kMaxChunkBody, 0);
    {
        PackageBuilder b = MinimalPackage();
        // Compressed so the chunk's stored size stays small while the decoded body reaches the
        // limit.
        b.Chunk(kChunkExtensionData, largest, Method::kZlib);
        RunFixture run;
        ASSERT_TRUE(run.Load(b.Build()));
        EXPECT_EQ(g_package.extensionData.length, kMaxChunkBody);
    }
    {
        // The size field alone is what the loader must not believe.
        PackageBuilder b = MinimalPackage();
        b.RawChunk(kChunkExtensionData, kChunkFlagCompressed,
                   Frame(kMaxChunkBody + 1, 1, kpack::CompressStream(Method::kZlib, Bytes(16, 0))));
        RunFixture run;
        EXPECT_FALSE(run.Load(b.Build()));
    }
}
