#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/decompress_frame.h"
#include "package/plugin_check.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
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
    uint32_t markerOffset;
    bool found;
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "marker at " << c.markerOffset; }

class MarkerWindow : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerWindow, OnlyMarkersInsideTheSearchWindowCount) {
    PackageBuilder b = MinimalPackage();
    b.stub.assign(GetParam().markerOffset, 0);
    b.markerOffset = GetParam().markerOffset;
    RunFixture run;
    EXPECT_EQ(run.Load(b.Build()), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Offsets, MarkerWindow,
                         ::testing::Values(MarkerCase{1019, false}, MarkerCase{1020, true},
                                           MarkerCase{4096, true}, MarkerCase{199994, true},
                                           MarkerCase{199995, false}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) {
                             return "at_" + std::to_string(info.param.markerOffset);
                         });

TEST(PackageLoader, MarkerAt1019IsNotTakenEvenWhenItIsTheOnlyOne) {
    // The bytes before offset 1020 are read but never matched.
    PackageBuilder b = MinimalPackage();
    b.stub.assign(1019, 0);
    b.markerOffset = 1019;
    Bytes file = b.Build();
    RunFixture run;
    EXPECT_FALSE(run.Load(file));
}

TEST(PackageLoader, TheFirstMarkerWinsOverALaterOne) {
    PackageBuilder b = MinimalPackage();
    // A decoy marker inside a later chunk body must not restart the stream.
    Bytes decoy(kPackageMarker, kPackageMarker + kMarkerLength);
    decoy.insert(decoy.end(), 64, 0xEE);
    b.Chunk(0x2000, decoy);
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_STREQ(LookupMessage(7, 0), "Fixture Product Setup");
}

// ---- The chunk walk ----

TEST(PackageLoader, LoadsConfigurationVariantAndArchiveValues) {
    PackageBuilder b = MinimalPackage();
    RunFixture run;
    Bytes file = b.Build();
    ASSERT_TRUE(run.Load(file));
    EXPECT_EQ(g_package.variantCount, 1);
    EXPECT_EQ(g_runState.currentVariant, 0);
    EXPECT_STREQ(g_runState.installFolder, "C:\\Fixture");
    EXPECT_STREQ(g_runState.volumePath, g_runState.packagePath);
    EXPECT_EQ(g_archive.archiveBase, b.ArchiveLengthOffset());
    EXPECT_EQ(g_archive.archiveBytesInFile, b.archive.size());
    EXPECT_EQ(g_archive.volumeRemaining, b.archive.size());
    EXPECT_EQ(g_archive.volumeBase, 0u);
    EXPECT_FALSE(g_runState.silent);
    EXPECT_FALSE(g_runState.preview);
}

TEST(PackageLoader, PlainAndBothCompressedFormsLoadAlike) {
    for (Method m : {Method::kStored, Method::kZlib, Method::kBzip2}) {
        PackageBuilder b;
        b.Config(fixture::MinimalConfig(), m).Variant(fixture::MinimalVariant("Alike"), m);
        RunFixture run;
        ASSERT_TRUE(run.Load(b.Build())) << "method " << int(m);
        EXPECT_STREQ(LookupMessage(7, 0), "Alike Setup");
    }
}

TEST(PackageLoader, SkipsUnknownIdsAndEmptyChunks) {
    PackageBuilder b;
    b.RawChunk(0x143C, 0, Text("not ours"))
        .RawChunk(0x2000, 0, Bytes(300, 0xAB))
        .RawChunk(kChunkConfig, 0, {})  // size 0: passed over, never handled
        .Config(fixture::MinimalConfig())
        .RawChunk(kChunkVariantTexts, 1, {})
        .Variant(fixture::MinimalVariant());
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_EQ(g_package.variantCount, 1);
}

Bytes Picture(uint8_t tag) { return Bytes(40, tag); }

Bytes Sizes(std::initializer_list<std::pair<int32_t, int32_t>> sizes) {
    Bytes t(4 + 8 * sizes.size());
    WriteU32(t.data(), static_cast<uint32_t>(sizes.size()));
    size_t at = 4;
    for (auto s : sizes) {
        WriteU32(&t[at], static_cast<uint32_t>(s.first));
        WriteU32(&t[at + 4], static_cast<uint32_t>(s.second));
        at += 8;
    }
    return t;
}

TEST(PackageLoader, KeepsThePictureChosenByTheScreenSizeTable) {
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkScreenSizes, Sizes({{800, 600}, {1280, 1024}, {1600, 1200}}))
        .RawChunk(kChunkBackgroundPicture, 0, {})  // empty: does not count
        .Chunk(kChunkBackgroundPicture, Picture(0))
        .Chunk(kChunkBackgroundPicture, Picture(1), Method::kZlib)
        .Chunk(kChunkBackgroundPicture, Picture(2));
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    ASSERT_EQ(g_package.backgroundPicture.length, 40u);
    EXPECT_EQ(g_package.backgroundPicture.data[0], 1);
}

TEST(PackageLoader, KeepsNoPictureWithoutATable) {
    PackageBuilder b = MinimalPackage();
    b.Chunk(kChunkBackgroundPicture, Picture(0)).Chunk(kChunkBackgroundPicture, Picture(1));
    RunFixture run;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_EQ(g_package.backgroundPicture.data, nullptr);
}

TEST(PackageLoader, ContinuationSkipsPicturesAndPlugin) {
    PackageBuilder b = MinimalPackage();
    b.archive.clear();
    b.Chunk(kChunkScreenSizes, Sizes({{1024, 768}}))
        .Chunk(kChunkBackgroundPicture, Picture(7))
        .Chunk(kChunkPictureTable, Bytes(16, 1));
    RunFixture run;
    g_runState.continuation = 1;
    ASSERT_TRUE(run.Load(b.Build()));
    EXPECT_EQ(g_package.backgroundPicture.data, nullptr);
    EXPECT_EQ(g_package.pictureTable.data, nullptr);
}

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
    EXPECT_STREQ(g_package.variants[1].folder, "C:\\Two");
    EXPECT_STREQ(LookupMessage(7, 0), "First Setup");  // variant 0 is selected
}

TEST(PackageLoader, PreviewRecordSelectsItsVariantAndNeedsNoArchive) {
    PackageBuilder b;
    b.Config(fixture::MinimalConfig())
        .Variant(fixture::MinimalVariant("First"))
        .Variant(fixture::MinimalVariant("Second"));
    Bytes preview(4);
    WriteU16(preview.data(), 3);
    WriteU16(preview.data() + 2, 1);
    b.Chunk(kChunkPagePreview, preview);
    b.archive = Bytes(100, 1);
    Bytes file = b.Build();
    file.resize(file.size() - 100);  // no archive at all: still complete
    RunFixture run;
    ASSERT_TRUE(run.Load(file));
    EXPECT_TRUE(g_runState.preview);
    EXPECT_EQ(g_package.previewPageType, 3);
    EXPECT_EQ(g_runState.currentVariant, 1);
    EXPECT_STREQ(LookupMessage(7, 0), "Second Setup");
}

// ---- /V and the unattended flag ----

TEST(PackageLoader, UnattendedFlagMakesTheRunSilentUnlessTheWizardIsForced) {
    {
        RunFixture run;
        ASSERT_TRUE(run.Load(MinimalPackage(kUnattended).Build()));
        EXPECT_TRUE(g_runState.silent);
        EXPECT_TRUE(ConfigFlags(g_package.config) & kUnattended);
    }
    {
        RunFixture run;
        g_runState.forceWizard = true;
        ASSERT_TRUE(run.Load(MinimalPackage(kUnattended | kGradient).Build()));
        EXPECT_FALSE(g_runState.silent);
        EXPECT_EQ(ConfigFlags(g_package.config), uint32_t{kGradient});
    }
}

// ---- Completeness ----

TEST(PackageLoader, AFileCutInsideTheArchiveIsIncomplete) {
    PackageBuilder b = MinimalPackage();
    b.archive = Bytes(5000, 0x5A);
    Bytes file = b.Build();
    RunFixture run;
    Bytes cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(run.Load(cut));
    EXPECT_EQ(g_runState.currentVariant, 0);  // the message came from the selected variant
}

TEST(PackageLoader, AFileCutRightAfterTheEndRecordIsCompleteOnlyWhenContinuing) {
    PackageBuilder b = MinimalPackage();
    b.archive = Bytes(5000, 0x5A);
    Bytes file = b.Build();
    Bytes cut(file.begin(), file.begin() + b.ArchiveLengthOffset() + 4);
    {
        RunFixture run;
        EXPECT_FALSE(run.Load(cut));
    }
    {
        RunFixture run;
        g_runState.continuation = 1;
        EXPECT_TRUE(run.Load(cut));
    }
    {
        RunFixture run;  // a continuation copy must hold no archive
        g_runState.continuation = 1;
        EXPECT_FALSE(run.Load(file));
    }
}

TEST(PackageLoader, ExtraBytesAfterTheArchiveStillCountAsComplete) {
    Bytes file = MinimalPackage().Build();
    file.insert(file.end(), 77, 0);
    RunFixture run;
    EXPECT_TRUE(run.Load(file));
}

// ---- Decompression failures and their detail codes ----

Bytes Frame(uint32_t size, uint8_t method, const Bytes& stream) {
    Bytes body(5);
    WriteU32(body.data(), size);
    body[4] = method;
    body.insert(body.end(), stream.begin(), stream.end());
    return body;
}

struct FrameCase {
    const char* name;
    Bytes body;
    uint16_t detail;
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class DamagedFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(DamagedFrame, FailsTheLoadWithItsDetailCode) {
    PackageBuilder b = MinimalPackage();
    b.RawChunk(kChunkTitleText, kChunkFlagCompressed, GetParam().body);
    RunFixture run;
    LastDecompressionError = 0;
    EXPECT_FALSE(run.Load(b.Build()));
    EXPECT_EQ(LastDecompressionError, GetParam().detail);
}

// Damages the stream after its header, so the decoder fails inside the data.
Bytes Corrupted(Bytes stream) {
    for (size_t i = 10; i < stream.size(); i += 3) stream[i] ^= 0x5A;
    return stream;
}

const Bytes kText = Text("A title that is long enough to compress into a real stream.");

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

TEST(PackageLoader, ASuccessfulLoadClearsTheDetailCode) {
    LastDecompressionError = 0x31FB;
    RunFixture run;
    LastDecompressionError = 0x31FB;
    ASSERT_TRUE(run.Load(MinimalPackage().Build()));
    EXPECT_EQ(LastDecompressionError, 0);
}

// ---- Damaged containers fail cleanly ----

struct DamageCase {
    const char* name;
    Bytes (*make)();
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPackage : public ::testing::TestWithParam<DamageCase> {};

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
                       Bytes tail(8);
                       WriteU16(tail.data(), kChunkTitleText);
                       WriteU32(tail.data() + 4, 0x7FFFFFF0u);
                       size_t at = b.ArchiveLengthOffset() - kChunkHeaderSize;
                       file.insert(file.begin() + static_cast<long>(at), tail.begin(), tail.end());
                       return file;
                   }},
        DamageCase{"absurd_uncompressed_size",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       b.RawChunk(
                           kChunkTitleText, kChunkFlagCompressed,
                           Frame(0xFFFFFFF0u, 1, kpack::CompressStream(Method::kZlib, kText)));
                       return b.Build();
                   }},
        DamageCase{"no_end_record",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       Bytes file = b.Build();
                       file.resize(b.ArchiveLengthOffset() - kChunkHeaderSize);
                       return file;
                   }},
        DamageCase{"no_configuration",
                   [] {
                       PackageBuilder b;
                       b.Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"no_variant",
                   [] {
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig());
                       return b.Build();
                   }},
        DamageCase{"variant_chunk_before_any_variant",
                   [] {
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig())
                           .Chunk(kChunkUninstallData, Text("orphan"))
                           .Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"seventeen_variants",
                   [] {
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig());
                       for (int i = 0; i < 17; ++i) b.Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"preview_names_a_missing_variant",
                   [] {
                       PackageBuilder b = MinimalPackage();
                       Bytes preview(4);
                       WriteU16(preview.data() + 2, 1);
                       b.Chunk(kChunkPagePreview, preview);
                       return b.Build();
                   }},
        DamageCase{"config_string_offset_outside",
                   [] {
                       Bytes config = kpack::BuildConfigRecord(fixture::MinimalConfig());
                       WriteU32(config.data() + 104, static_cast<uint32_t>(config.size()) + 10);
                       PackageBuilder b;
                       b.Chunk(kChunkConfig, config).Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"config_page_offset_outside",
                   [] {
                       Bytes config = kpack::BuildConfigRecord(fixture::MinimalConfig());
                       WriteU32(config.data() + 126 + 4 * 3, 0xFFFFFF00u);
                       PackageBuilder b;
                       b.Chunk(kChunkConfig, config).Variant(fixture::MinimalVariant());
                       return b.Build();
                   }},
        DamageCase{"variant_section_runs_past_record",
                   [] {
                       Bytes variant = kpack::BuildVariantRecord(fixture::MinimalVariant());
                       uint32_t section7 = ReadU32(variant.data() + 86 + 4 * 7);
                       WriteU16(variant.data() + section7, 500);  // more strings than there are
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig()).Chunk(kChunkVariantTexts, variant);
                       return b.Build();
                   }},
        DamageCase{"variant_string_without_terminator",
                   [] {
                       Bytes variant = kpack::BuildVariantRecord(fixture::MinimalVariant());
                       WriteU32(variant.data() + 12, static_cast<uint32_t>(variant.size()) - 1);
                       variant.back() = 'x';
                       PackageBuilder b;
                       b.Config(fixture::MinimalConfig()).Chunk(kChunkVariantTexts, variant);
                       return b.Build();
                   }},
        DamageCase{"file_list_record_size_past_chunk",
                   [] {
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
                       b.RawChunk(
                           kChunkConfig, kChunkFlagCompressed,
                           Frame(500, 1,
                                 Corrupted(kpack::CompressStream(Method::kZlib, Bytes(500, 7)))));
                       return b.Build();
                   }},
        DamageCase{"empty_file", [] { return Bytes(); }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// ---- The extension library's check word ----

Bytes PluginChunk(const Bytes& image, const uint8_t key[10], bool valid) {
    Bytes body(4);
    uint32_t word = PluginCheckWord(static_cast<uint32_t>(image.size()), key);
    WriteU32(body.data(), valid ? word : word ^ 1);
    body.insert(body.end(), image.begin(), image.end());
    return body;
}

TEST(PackageLoader, PluginImageIsKeptOnlyWithTheRightCheckWord) {
    kpack::ConfigRecordInput config = fixture::MinimalConfig();
    for (int i = 0; i < 10; ++i) config.pluginKey[i] = static_cast<uint8_t>(i * 7 + 3);
    const Bytes first(100, 0x11), second(60, 0x22);

    struct Case {
        bool firstValid, secondValid;
        uint8_t kept;  // 0 = none
    } cases[] = {{true, true, 0x11}, {false, true, 0x22}, {false, false, 0}, {true, false, 0x11}};
    for (const Case& c : cases) {
        PackageBuilder b;
        b.Config(config)
            .Variant(fixture::MinimalVariant())
            .Chunk(kChunkPluginImage, PluginChunk(first, config.pluginKey.data(), c.firstValid))
            .Chunk(kChunkPluginImage, PluginChunk(second, config.pluginKey.data(), c.secondValid),
                   Method::kZlib);
        RunFixture run;
        ASSERT_TRUE(run.Load(b.Build()));
        if (c.kept == 0) {
            EXPECT_EQ(g_package.pluginImage, nullptr);
        } else {
            ASSERT_NE(g_package.pluginImage, nullptr);
            EXPECT_EQ(g_package.pluginImage[0], c.kept);
            EXPECT_EQ(g_package.pluginImageLength, c.kept == 0x11 ? 100u : 60u);
        }
    }
}

}  // namespace

// ---- The largest chunk, shared with the package writer ----

TEST(PackageLoader, AChunkOfTheLargestSizeLoadsAndOneByteMoreIsRefused) {
    const Bytes largest(kMaxChunkBody, 0);
    {
        PackageBuilder b = MinimalPackage();
        b.Chunk(kChunkUninstaller, largest, Method::kZlib);
        RunFixture run;
        ASSERT_TRUE(run.Load(b.Build()));
        EXPECT_EQ(g_package.uninstaller.length, kMaxChunkBody);
    }
    {
        // The size field alone is what the loader must not believe.
        PackageBuilder b = MinimalPackage();
        b.RawChunk(kChunkUninstaller, kChunkFlagCompressed,
                   Frame(kMaxChunkBody + 1, 1, kpack::CompressStream(Method::kZlib, Bytes(16, 0))));
        RunFixture run;
        EXPECT_FALSE(run.Load(b.Build()));
    }
}
