/*
 * Builds whole packages from manifests whose source files are written into a fresh temp folder,
 * then reads them back through the runtime's chunk reader and checks the chunks, file lists and
 * archive members. The PackageBuild fixture pairs the folder with two entry points. Build returns
 * the package bytes. BuildAndRead also writes them to out.pkg and parses that file, so each call
 * replaces the previous package. The failing cases expect a kpack::PackError whose message begins
 * with the manifest position of the offending value. Other cases check that packages come out
 * byte-identical across thread counts, streamed and in-memory builds, and code pages, and that
 * chunks are checked against the size limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/extension_check.h"
#include "package/record_layout.h"
#include "package/rotate_sum.h"
#include "package/uninstall_details.h"
#include "tests/native/pack/package_reader.h"
#include "tests/support/package_fixture.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/member_compressor.h"
#include "tools/pack/pack.h"

namespace {

using kpack::Bytes;

// Each test gets its own TestFolder, so source names such as "a.txt" never clash between tests;
// package_ holds the bytes of the most recent BuildAndRead.
class PackageBuild : public ::testing::Test {
  protected:
    // Builds `manifest` (relative paths in `folder_`) into a package file and
    // reads it back through the runtime's chunk reader.
    ReadPackage BuildAndRead(const std::string& manifest, unsigned threads = 0) {
        package_ = Build(manifest, threads);
        const std::string path = folder_.Path("out.pkg");
        // The bytes go through a real file because ReadPackageFile parses a path, the way the
        // runtime meets a package; out.pkg is reused, so a later call in the same test overwrites
        // it.
        kpack::WritePackageFile(path, package_);
        return ReadPackageFile(path);
    }
    // The thread count is copied into BuildOptions unchanged; ParseManifest resolves source paths
    // against the folder, which is why manifests name files relatively.
    Bytes Build(const std::string& manifest, unsigned threads = 0) {
        kpack::BuildOptions options;
        options.threads = threads;
        return kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path()), options);
    }
    // On a missing file-list chunk this records a failure and returns an empty list, so callers
    // assert the size before indexing into it.
    static std::vector<ListEntry> List(const ReadPackage& p, int variant) {
        const ReadChunk* list = p.Find(kChunkFileList, variant);
        EXPECT_NE(list, nullptr);
        return list ? DecodeFileList(list->body) : std::vector<ListEntry>{};
    }

    TestFolder folder_;
    Bytes package_;
};

const std::string kHeader = "[product]\nname = \"Round Trip\"\nversion = \"3.0\"\n";

TEST_F(PackageBuild, RoundTripsThroughTheRuntimeChunkReader) {
    // 5000 copies of one character: a member that shrinks a lot, so the decoded comparison below
    // shows the decompression really runs.
    const std::string text(5000, 'k');
    folder_.Write("docs/readme.txt", text);
    folder_.Write("bin/tool.dat", "binary\x01\x02");
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
messages.general.31 = "Broken package."
[[variant.file]]
source = "docs/readme.txt"
[[variant.file]]
source = "bin/tool.dat"
destination = "tool.dat"
)");
    ASSERT_EQ(p.streamStart, 1026u) << "marker at 1020 in a package file";
    ASSERT_TRUE(p.endRecordFound);
    EXPECT_EQ(p.archiveLength, p.archive.size()) << "nothing after the archive";
    // Sealed for one file; the default look's side picture comes in the
    // picture table.
    EXPECT_TRUE(p.sealed);
    EXPECT_EQ(p.digest.size(), 12u);
    // One variant gives exactly four chunks: config, picture table, that variant's texts, then its
    // file list.
    ASSERT_EQ(p.chunks.size(), 4u);
    EXPECT_EQ(p.chunks[0].id, kChunkConfig);
    EXPECT_EQ(p.chunks[1].id, kChunkPictureTable);
    EXPECT_EQ(p.chunks[2].id, kChunkVariantTexts);
    EXPECT_EQ(p.chunks[3].id, kChunkFileList);
    for (const ReadChunk& c : p.chunks)
        EXPECT_EQ(c.flags, kChunkFlagCompressed) << "records are compressed";

    // Texts: the defaults name the product; the manifest's override wins.
    const Bytes& texts = p.chunks[2].body;
    // The texts record holds a table of 4-byte section offsets; entry 7 locates the general
    // messages, which start with a 16-bit count followed by NUL-terminated strings, so the first
    // string is index 0, built here as name + " " + version + " Setup".
    const uint32_t general = ReadU32(&texts[variant_layout::sectionOffsets + 4 * 7]);
    ASSERT_EQ(ReadU16(&texts[general]), 37) << "section 7 holds indexes 0 to 36";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&texts[general + 2])),
              "Round Trip 3.0 Setup");
    std::string all(texts.begin(), texts.end());
    // The 16-byte search string is the 15 characters plus the terminating NUL, so only a whole
    // text matches, not a prefix of a longer one.
    EXPECT_NE(all.find(std::string("Broken package.\0", 16)), std::string::npos);
    EXPECT_EQ(all.find("This file contains invalid data."), std::string::npos);

    // Files: size, sum and data, which decodes to the original.
    std::vector<ListEntry> list = List(p, 0);
    ASSERT_EQ(list.size(), 2u);
    // The manifest's forward slash is stored as a backslash in the entry's path.
    EXPECT_EQ(list[0].strings[0], "docs\\readme.txt");
    EXPECT_EQ(list[0].fileSize, 5000u);
    // The stored sum is RotateSum over the whole source content, seeded with 0.
    EXPECT_EQ(list[0].fileSum, RotateSum(text.data(), text.size(), 0));
    EXPECT_EQ(list[0].archiveOffset, 0u);
    // Members are laid end to end with no gaps: the second starts where the first ends and ends
    // exactly at archiveLength.
    EXPECT_EQ(list[1].archiveOffset, list[0].storedSize) << "members back to back";
    EXPECT_EQ(list[1].archiveOffset + list[1].storedSize, p.archiveLength);
    const Bytes decoded = p.Member(list[0].archiveOffset, list[0].storedSize);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);
    EXPECT_EQ(p.Member(list[1].archiveOffset, list[1].storedSize),
              (Bytes{'b', 'i', 'n', 'a', 'r', 'y', 1, 2}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list[i].dataVariant, 0);
        // dataVariant 0 and dataIndex i point at the entry itself; shared data would point at an
        // earlier entry instead.
        EXPECT_EQ(list[i].dataIndex, i) << "an entry with its own data names itself";
    }
}

TEST_F(PackageBuild, IdenticalFilesAreStoredOnceAcrossVariants) {
    folder_.Write("a.txt", "shared content");
    folder_.Write("copy-of-a.txt", "shared content");
    folder_.Write("b.txt", "something else");
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
name = "First"
[[variant.file]]
source = "b.txt"
[[variant.file]]
source = "a.txt"
[[variant.file]]
source = "copy-of-a.txt"
[[variant]]
name = "Second"
[[variant.file]]
source = "copy-of-a.txt"
destination = "elsewhere.txt"
compression = "bzip2"
)");
    // Chunk order: each variant's texts come before its file list.
    std::vector<uint16_t> ids;
    // Chunk ids in the order the reader met them in the file.
    for (const ReadChunk& c : p.chunks) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{kChunkConfig, kChunkPictureTable, kChunkVariantTexts,
                                          kChunkFileList, kChunkVariantTexts, kChunkFileList}));
    std::vector<ListEntry> first = List(p, 0), second = List(p, 1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 1u);
    // a.txt is entry 1 of the first variant; both later copies must point at it by offset, size,
    // variant 0 and index 1. The second variant's entry asks for bzip2, yet it still names this
    // member, because the match is made on the content.
    const ListEntry& a = first[1];
    EXPECT_EQ(a.dataIndex, 1);
    for (const ListEntry* later : {&first[2], &second[0]}) {
        EXPECT_EQ(later->archiveOffset, a.archiveOffset);
        EXPECT_EQ(later->storedSize, a.storedSize);
        EXPECT_EQ(later->dataVariant, 0);
        EXPECT_EQ(later->dataIndex, 1);
        EXPECT_EQ(later->fileSum, a.fileSum);
    }
    // Only b.txt and a.txt take archive space; neither copy adds a member.
    EXPECT_EQ(p.archiveLength, first[0].storedSize + a.storedSize)
        << "two distinct contents, two members";
}

TEST_F(PackageBuild, EntriesWithoutArchiveDataAndEmptyFiles) {
    folder_.Write("empty.txt", "");
    folder_.Write("beside.dat", "lies beside the setup program");
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
[[variant.file]]
source = "empty.txt"
[[variant.file]]
destination = "logs\\install.log"
flags = ["log-only"]
[[variant.file]]
source = "beside.dat"
flags = ["copy-from-setup-folder"]
[[variant.file]]
destination = "manual.pdf"
flags = ["stay-in-setup-folder"]
)");
    std::vector<ListEntry> list = List(p, 0);
    ASSERT_EQ(list.size(), 4u);
    // An empty file still has a stream, which decodes to nothing.
    EXPECT_EQ(list[0].fileSize, 0u);
    EXPECT_EQ(list[0].fileSum, 0u);
    // More than one byte: besides the leading method byte, an empty file gets a compressed stream
    // that decodes to nothing.
    EXPECT_GT(list[0].storedSize, 1u);
    EXPECT_TRUE(p.Member(list[0].archiveOffset, list[0].storedSize).empty());
    // The log-only, copy-from-setup-folder and stay-in-setup-folder entries carry no archive data:
    // offset and size are both 0. The offset alone cannot tell them apart, since the empty file's
    // member also starts at 0.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(list[i].archiveOffset, 0u) << i;
        EXPECT_EQ(list[i].storedSize, 0u) << i;
    }
    // 29 is the length of "lies beside the setup program"; the size is read from the source
    // although nothing of it is archived.
    EXPECT_EQ(list[2].fileSize, 29u)
        << "a named source still gives the size for the disk-space check";
    EXPECT_TRUE(list[1].fileTimes.empty()) << "no source, no times";
    // The archive holds only the empty file's stream.
    EXPECT_EQ(p.archiveLength, list[0].storedSize);
}

TEST_F(PackageBuild, CompressionChoiceIsHonouredAndAutoIsTheMemberCompressorsChoice) {
    std::string repetitive;
    // 4000 lines that repeat every 97, which both zlib and bzip2 shrink well.
    for (int i = 0; i < 4000; ++i)
        repetitive += "line " + std::to_string(i % 97) + " of the same text\n";
    folder_.Write("text.txt", repetitive);
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
[[variant.file]]
source = "text.txt"
destination = "auto.txt"
[[variant]]
[[variant.file]]
source = "text.txt"
destination = "z.txt"
compression = "zlib"
)");
    // The second variant names the first's data: content decides, not the setting.
    const ListEntry automatic = List(p, 0)[0];
    const Bytes data(repetitive.begin(), repetitive.end());
    // Each expected size is the raw stream plus one byte for the method byte that leads every
    // member.
    const size_t zlib = kpack::CompressStream(kpack::Method::kZlib, data).size() + 1;
    const size_t bzip2 = kpack::CompressStream(kpack::Method::kBzip2, data).size() + 1;
    // Which method pays is the member compressor's rule, tested on its own.
    const Bytes chosen = kpack::CompressMember(data, kpack::Compression::kAuto);
    EXPECT_EQ(automatic.storedSize, chosen.size());
    // archive[0] is the method byte of the member at offset 0, which is the automatic one.
    EXPECT_EQ(p.archive[0], chosen[0]);
    EXPECT_EQ(p.Member(automatic.archiveOffset, automatic.storedSize), data);

    // Each forced method gets a fresh one-variant build, which replaces p's file on disk but not p
    // itself. The member must lead with that method's byte and be exactly the raw stream plus one
    // byte long.
    for (const char* method : {"zlib", "bzip2"}) {
        ReadPackage forced = BuildAndRead(kHeader +
                                          "[[variant]]\n[[variant.file]]\nsource = \"text.txt\"\n"
                                          "compression = \"" +
                                          method + "\"\n");
        EXPECT_EQ(forced.archive[0], std::string(method) == "zlib" ? kMethodZlib : kMethodBzip2);
        const ListEntry e = List(forced, 0)[0];
        EXPECT_EQ(e.storedSize, (std::string(method) == "zlib" ? zlib : bzip2));
        const Bytes back = forced.Member(e.archiveOffset, e.storedSize);
        EXPECT_EQ(back, data);
    }
}

TEST_F(PackageBuild, VersionBlockAndFileTimesComeFromTheSourceFile) {
    PeFixture pe;
    pe.versionMs = 0x00020005;
    pe.versionLs = 0x00000009;
    pe.language = 0x0407;
    const std::string program = folder_.WriteBytes("prog.exe", MinimalPe(pe));
    const std::string plain = folder_.Write("plain.txt", "no version here");
    // 2001-09-09 01:46:40 UTC = 1000000000 s since 1970.
    struct utimbuf when = {1000000000, 1000000000};
    // utime sets both the access and modification times to 1000000000 seconds since 1970.
    ASSERT_EQ(utime(program.c_str(), &when), 0);
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
[[variant.file]]
source = "prog.exe"
flags = ["compare-version"]
[[variant.file]]
source = "plain.txt"
flags = ["compare-language"]
file-times = false
)");
    std::vector<ListEntry> list = List(p, 0);
    ASSERT_EQ(list.size(), 2u);
    // The version block is 20 bytes: the two version words at offsets 0 and 4 and the language at
    // 16, each little-endian 32-bit.
    ASSERT_EQ(list[0].versionBlock.size(), 20u);
    EXPECT_EQ(ReadU32(&list[0].versionBlock[0]), 0x00020005u);
    EXPECT_EQ(ReadU32(&list[0].versionBlock[4]), 0x00000009u);
    EXPECT_EQ(ReadU32(&list[0].versionBlock[16]), 0x0407u);
    ASSERT_EQ(list[0].fileTimes.size(), 24u);
    // Windows file times count 100 ns steps from 1601, which is 11644473600 s before 1970:
    // (1000000000 + 11644473600) × 10^7 = 126444736000000000.
    const uint64_t expected = (1000000000ull + 11644473600ull) * 10000000ull;
    // Three 8-byte times, each stored low 32 bits first, and all three must equal the source
    // file's time.
    for (int t = 0; t < 3; ++t) {
        uint64_t value = ReadU32(&list[0].fileTimes[8 * t]) |
                         uint64_t{ReadU32(&list[0].fileTimes[8 * t + 4])} << 32;
        EXPECT_EQ(value, expected) << "time " << t;
    }
    EXPECT_EQ(list[0].strings[0], "prog.exe") << "strings after both blocks (offset 88)";
    // 88 bytes of fixed fields and both blocks, 9 for "prog.exe" with its NUL, plus the 8 more the
    // layout expects.
    EXPECT_EQ(list[0].recordSize, 88u + 9 + 8);
    // Without a version resource: 0.0.0.0, language 0; no times when switched off.
    EXPECT_EQ(list[1].versionBlock, Bytes(20, 0));
    EXPECT_TRUE(list[1].fileTimes.empty());
    EXPECT_EQ(list[1].strings[0], "plain.txt");
}

TEST_F(PackageBuild, UninstallerAndExtensionChunks) {
    PeFixture uninstallerFixture;
    uninstallerFixture.withResource = false;
    const Bytes uninstallerImage = MinimalPe(uninstallerFixture);
    folder_.WriteBytes("uninst.exe", uninstallerImage);
    PeFixture library;
    library.library = true;
    library.withResource = false;
    const Bytes libraryImage = MinimalPe(library);
    folder_.WriteBytes("hooks.dll", libraryImage);
    folder_.Write("hooks.txt", "log C:\\hooks.log");
    folder_.Write("f.txt", "file");
    ReadPackage p = BuildAndRead(kHeader + R"(
[setup]
uninstaller = "uninst.exe"
plugin = "hooks.dll"
plugin-data = "hooks.txt"
[[variant]]
[[variant.file]]
source = "f.txt"
[[variant]]
[[variant.file]]
source = "f.txt"
)");
    const ReadChunk* program = p.Find(kChunkUninstaller);
    ASSERT_NE(program, nullptr);
    // The uninstaller chunk is the image byte for byte, not compressed into the archive.
    EXPECT_EQ(program->body, uninstallerImage);
    // Every variant installs it first; its archive data is the section stream
    // the log is appended to, ending with an end record of flags 0.
    for (int v = 0; v < 2; ++v) {
        std::vector<ListEntry> list = List(p, v);
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0].kind, kKindUninstaller);
        EXPECT_EQ(list[0].strings[0], "Uninstall.exe");
        EXPECT_EQ(p.Member(list[0].archiveOffset, list[0].storedSize),
                  (Bytes{0x7F, 0x7F, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(list[0].dataVariant, 0);
        EXPECT_EQ(list[0].dataIndex, 0);
        EXPECT_EQ(list[1].kind, kKindFile);
    }
    const ReadChunk* extension = p.Find(kChunkExtensionImage);
    ASSERT_NE(extension, nullptr);
    // The extension chunk is a 4-byte check word followed by the library image unchanged.
    ASSERT_EQ(extension->body.size(), libraryImage.size() + 4);
    EXPECT_EQ(Bytes(extension->body.begin() + 4, extension->body.end()), libraryImage);
    // The check word must match ExtensionCheckWord over the image size and the key stored in the
    // config chunk at extensionKey.
    const uint8_t* key = &p.chunks[0].body[config_layout::extensionKey];
    EXPECT_EQ(ReadU32(extension->body.data()),
              ExtensionCheckWord(static_cast<uint32_t>(libraryImage.size()), key));
    const ReadChunk* data = p.Find(kChunkExtensionData);
    ASSERT_NE(data, nullptr);
    // The plugin data file is stored verbatim.
    EXPECT_EQ(std::string(data->body.begin(), data->body.end()), "log C:\\hooks.log");
}

// The runtime refuses a package whose uninstaller is no program, so a setup
// program built with one could never install: it is refused at build time,
// where the manifest names it.
TEST_F(PackageBuild, AnUninstallerThatIsNoProgramIsRefused) {
    // Begins with "MZ" but has no PE header after it, so it must be refused as no program.
    folder_.Write("uninst.exe", "MZ, and no PE header after it");
    folder_.Write("f.txt", "file");
    try {
        Build(kHeader +
              "[setup]\nuninstaller = \"uninst.exe\"\n[[variant]]\n[[variant.file]]\n"
              "source = \"f.txt\"\n");
        ADD_FAILURE() << "built";
    } catch (const kpack::PackError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.rfind("kestrel.toml:5:15: the uninstaller '", 0), 0u) << what;
        EXPECT_NE(what.find("uninst.exe' is not a Windows program"), std::string::npos) << what;
    }
}

// The runtime would refuse it at every start: a file that is no library, or a
// program instead of a library, is refused when the package is built.
TEST_F(PackageBuild, AnExtensionThatIsNoLibraryIsRefused) {
    PeFixture program;
    program.withResource = false;
    folder_.WriteBytes("program.dll", MinimalPe(program));
    folder_.Write("text.dll", "MZ the extension library");
    folder_.Write("f.txt", "file");
    // Both a real program renamed .dll and a text file starting with "MZ" must be refused with the
    // same library message.
    for (const char* name : {"program.dll", "text.dll"}) {
        SCOPED_TRACE(name);
        try {
            Build(kHeader + "[setup]\nplugin = \"" + name +
                  "\"\n[[variant]]\n[[variant.file]]\nsource = \"f.txt\"\n");
            ADD_FAILURE() << "built";
        } catch (const kpack::PackError& error) {
            EXPECT_NE(std::string(error.what())
                          .find("is not a complete Windows library (DLL) for i686 or x86_64"),
                      std::string::npos)
                << error.what();
        }
    }
}

// The uninstaller's texts come before the end record the log replaces; each
// variant's uninstall data is one section of its own chunk, after its list,
// then the details of its registration.
TEST_F(PackageBuild, UninstallerTextsUninstallDataAndRegistrationNames) {
    folder_.WriteBytes("uninst.exe", fixture::ProgramImage());
    folder_.Write("texts.txt", "Remove %s?");
    // Twelve bytes: a little-endian 32-bit 1, then "twelve!!".
    folder_.Write("std.uninst", std::string("\x01\x00\x00\x00twelve!!", 12));
    folder_.Write("f.txt", "file");
    // The publisher line is appended to kHeader's [product] section.
    ReadPackage p = BuildAndRead(kHeader + R"(publisher = "Kestrel Tests"
[setup]
uninstaller = "uninst.exe"
uninstaller-texts = "texts.txt"
[[variant]]
flags = ["register-uninstall", "extend-uninstaller"]
uninstall-data = "std.uninst"
display-icon = 'bin\app.ico'
[[variant.file]]
source = "f.txt"
[[variant]]
product-name = ""
[[variant.file]]
source = "f.txt"
)");
    // Expected uninstaller member: an 8-byte header whose second word is the text length, 10 for
    // "Remove %s?" stored without a NUL, then the 8-byte end record.
    const Bytes trailer = {0x34, 0x12, 0,   0,   10,  0,    0,    0, 'R', 'e', 'm', 'o', 'v',
                           'e',  ' ',  '%', 's', '?', 0x7F, 0x7F, 0, 0,   0,   0,   0,   0};
    std::vector<uint16_t> ids;
    for (const ReadChunk& c : p.chunks) ids.push_back(c.id);
    // Only the variant that registers itself under a name gets the details.
    EXPECT_EQ(ids,
              (std::vector<uint16_t>{kChunkConfig, kChunkPictureTable, kChunkVariantTexts,
                                     kChunkFileList, kChunkUninstallData, kChunkUninstallDetails,
                                     kChunkVariantTexts, kChunkFileList, kChunkUninstaller}));
    // Uninstall data: an 8-byte header carrying the length 12, then the std.uninst bytes copied
    // unchanged.
    Bytes data = {0x3A, 0x12, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0};
    for (char c : std::string("twelve!!")) data.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(p.Find(kChunkUninstallData)->body, data);
    // The program (88 bytes), its trailer (26) and the file (4): one KiB
    // rounded up; the texts as the runtime reads them.
    const Bytes& detailsBody = p.Find(kChunkUninstallDetails)->body;
    UninstallDetails details;
    // The details body is parsed by ReadUninstallDetails, so the check covers what the runtime
    // itself would read.
    ASSERT_TRUE(ReadUninstallDetails(detailsBody.data(), static_cast<uint32_t>(detailsBody.size()),
                                     &details));
    EXPECT_EQ(details.estimatedSizeKb, 1u);
    EXPECT_STREQ(details.version, "3.0");
    EXPECT_STREQ(details.publisher, "Kestrel Tests");
    EXPECT_STREQ(details.icon, "bin\\app.ico");
    for (int v = 0; v < 2; ++v) {
        std::vector<ListEntry> list = List(p, v);
        ASSERT_EQ(list[0].kind, kKindUninstaller);
        EXPECT_EQ(p.Member(list[0].archiveOffset, list[0].storedSize), trailer);
    }
    const Bytes& first = p.Find(kChunkVariantTexts, 0)->body;
    const Bytes& second = p.Find(kChunkVariantTexts, 1)->body;
    // Both manifest flags appear in the variant's 16-bit flag word.
    EXPECT_EQ(ReadU16(&first[variant_layout::variantFlags]),
              kRegisterUninstall | kExtendUninstaller);
    // productName is an offset into the texts chunk, pointing at a NUL-terminated name. The second
    // variant's empty product-name leaves it 0, which is also why only one details chunk appears.
    const uint32_t name = ReadU32(&first[variant_layout::productName]);
    ASSERT_NE(name, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&first[name]), "Round Trip");
    EXPECT_EQ(ReadU32(&second[variant_layout::productName]), 0u) << "no name: no registration";
}

// The built-in uninstaller's texts, by name in the manifest, in their fixed
// order in its texts section; those not given are empty (its defaults). The
// progress window's heading, added later, comes last.
TEST_F(PackageBuild, UninstallerMessagesBecomeItsTextsSection) {
    folder_.WriteBytes("uninst.exe", fixture::ProgramImage());
    ReadPackage p = BuildAndRead(kHeader + R"(
[setup]
uninstaller = "uninst.exe"
[setup.uninstaller-messages]
title = "Bye"
progress = "Going"
done = "Gone."
[[variant]]
)");
    const std::vector<ListEntry> list = List(p, 0);
    ASSERT_FALSE(list.empty());
    // Seven NUL-terminated texts in fixed order: "Bye", one unset, "Gone.", three unset, and
    // "Going" last. An unset text is a bare NUL.
    const Bytes texts = {'B', 'y', 'e', 0, 0,   'G', 'o', 'n', 'e', '.',
                         0,   0,   0,   0, 'G', 'o', 'i', 'n', 'g', 0};
    // Same member layout as the trailer above: 8-byte header with the 20-byte text length, the
    // texts, then the end record.
    Bytes expected = {0x34, 0x12, 0, 0, static_cast<uint8_t>(texts.size()), 0, 0, 0};
    expected.insert(expected.end(), texts.begin(), texts.end());
    for (uint8_t b : {0x7F, 0x7F, 0, 0, 0, 0, 0, 0}) expected.push_back(b);
    EXPECT_EQ(p.Member(list[0].archiveOffset, list[0].storedSize), expected);
}

TEST_F(PackageBuild, PagesExistForEveryPageTypeTheVariantsUse) {
    folder_.Write("l.txt", "licence text");
    ReadPackage p = BuildAndRead(kHeader + R"(
[[variant]]
pages = ["welcome", "licence", "end"]
licence = "l.txt"
[[variant]]
pages = ["version", "progress"]
)");
    const Bytes& config = p.chunks[0].body;
    for (uint32_t type = 0; type < 13; ++type) {
        // Five slots are in use, one per distinct page name across both variants (welcome,
        // licence, end, version, progress); the other eight of the 13 stay 0.
        const bool used = type == 0 || type == 2 || type == 6 || type == 10 || type == 5;
        EXPECT_EQ(ReadU32(&config[config_layout::pageOffsets + 4 * type]) != 0, used)
            << "type " << type;
    }
    EXPECT_EQ(ReadI32(&config[config_layout::barControlCount]), 3);
}

TEST_F(PackageBuild, OutputIsTheSameWhateverTheThreadCount) {
    for (int i = 0; i < 12; ++i)
        folder_.Write("f" + std::to_string(i), std::string(1000 + 37 * i, char('a' + i)));
    std::string manifest = kHeader + "[[variant]]\n";
    for (int i = 0; i < 12; ++i)
        manifest += "[[variant.file]]\nsource = \"f" + std::to_string(i) + "\"\n";
    // Byte-for-byte equal packages from 1, 2 and 7 threads.
    EXPECT_EQ(Build(manifest, 1), Build(manifest, 2));
    EXPECT_EQ(Build(manifest, 2), Build(manifest, 7));
}

// A build for a file keeps its archive in a temp file beside the output and
// writes exactly the package an in-memory build makes, whatever the threads:
// large members in blocks, duplicates found by reading the files again, a
// downloaded member taken back out of the archive as its part. Nothing else
// is left beside the output.
TEST_F(PackageBuild, AStreamedBuildWritesTheInMemoryBytesAndLeavesNoTempFile) {
    std::string large;
    // About 300000 bytes whose numbers vary (i × 7919 mod 1000), well above the 64 KiB block size
    // set below, so the member is compressed in blocks.
    for (int i = 0; large.size() < 300000; ++i)
        large += "line " + std::to_string(i * 7919 % 1000) + "\n";
    folder_.Write("large.txt", large);
    folder_.Write("copy-of-large.txt", large);
    folder_.Write("small.txt", "small file");
    // The first 150000 bytes, marked download = true, so it ends up in a download part rather than
    // the package.
    folder_.Write("fetched.txt", large.substr(0, 150000));
    const kpack::Manifest manifest = kpack::ParseManifest(kHeader + R"(
[setup]
download-url = "http://127.0.0.1:8000/parts/"
[[variant]]
[[variant.file]]
source = "large.txt"
[[variant.file]]
source = "small.txt"
[[variant.file]]
source = "fetched.txt"
download = true
[[variant]]
[[variant.file]]
source = "copy-of-large.txt"
[[variant.file]]
source = "large.txt"
destination = "again.txt"
)",
                                                          folder_.path());
    // Listing before the build, so the end check sees only streamed.pkg added and no temp file
    // left.
    const std::string before = folder_.Listing();
    const std::string output = folder_.Path("streamed.pkg");
    Bytes reference;
    std::vector<kpack::DownloadPart> referenceParts;
    // The first thread count's outputs become the reference that the second must match.
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        kpack::BuildOptions options;
        options.threads = threads;
        options.blockSize = 64 * 1024;
        std::vector<kpack::DownloadPart> parts, memoryParts;
        options.parts = &parts;
        // The spooled build keeps its archive beside the output; WriteSpooledPackage then writes
        // the padded stub and package to the output file.
        kpack::SpooledPackage package = kpack::BuildSpooledPackage(manifest, options, output);
        kpack::WriteSpooledPackage(output, kpack::PaddedStub({}), package);
        // The in-memory build writes its parts to a separate vector so both builds' parts can be
        // compared.
        options.parts = &memoryParts;
        const Bytes inMemory = kpack::PackageFileBytes(kpack::BuildPackage(manifest, options));
        EXPECT_EQ(ReadBytes(output), inMemory);
        ASSERT_EQ(parts.size(), 1u);
        ASSERT_EQ(memoryParts.size(), 1u);
        EXPECT_EQ(parts[0].archiveOffset, memoryParts[0].archiveOffset);
        EXPECT_EQ(parts[0].data, memoryParts[0].data);
        if (reference.empty()) {
            reference = inMemory;
            referenceParts = parts;
        }
        EXPECT_EQ(inMemory, reference);
        EXPECT_EQ(parts[0].data, referenceParts[0].data);
    }
    EXPECT_EQ(folder_.Listing(), before + " streamed.pkg");
    // The copy is stored once, and the large member decodes back.
    ReadPackage p = ReadPackageFile(output);
    const std::vector<ListEntry> first = List(p, 0), second = List(p, 1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 2u);
    // Both the identical copy and the renamed large.txt in variant 2 reuse variant 1's first
    // member.
    EXPECT_EQ(second[0].archiveOffset, first[0].archiveOffset);
    EXPECT_EQ(second[1].archiveOffset, first[0].archiveOffset);
    const Bytes member = p.Member(first[0].archiveOffset, first[0].storedSize);
    EXPECT_EQ(std::string(member.begin(), member.end()), large);
}

// The archive's temp file cannot be made where the output cannot be: the
// build stops before compressing anything, and leaves nothing.
TEST_F(PackageBuild, AStreamedBuildIntoAMissingFolderFailsCleanly) {
    folder_.Write("a.txt", "some data");
    const kpack::Manifest manifest = kpack::ParseManifest(
        kHeader + "[[variant]]\n[[variant.file]]\nsource = \"a.txt\"\n", folder_.path());
    const std::string before = folder_.Listing();
    const std::string output = folder_.Path("missing/setup.pkg");
    try {
        // Default options: the temp file must fail before any compression starts.
        kpack::BuildSpooledPackage(manifest, {}, output);
        ADD_FAILURE() << "built";
    } catch (const kpack::PackError& error) {
        // The message begins with the output path the temp file was to sit beside.
        EXPECT_EQ(std::string(error.what()).rfind(output + ": cannot create the temp file", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(folder_.Listing(), before);
}

TEST_F(PackageBuild, MissingFilesAreReportedWhereTheManifestNamesThem) {
    folder_.Write("here.txt", "x");
    struct Case {
        std::string manifest;
        std::string starts;
    } cases[] = {
        {kHeader + "[[variant]]\n[[variant.file]]\nsource = \"here.txt\"\n[[variant.file]]\nsource "
                   "= \"gone.txt\"\n",
         "kestrel.toml:8:10: source file '"},
        {kHeader + "[[variant]]\nlicence = \"no-licence.txt\"\n",
         "kestrel.toml:5:11: licence file '"},
        {kHeader + "[setup]\nuninstaller = \"no-uninst.exe\"\n[[variant]]\n",
         "kestrel.toml:5:15: uninstaller '"},
    };
    // Every case must throw; the message starts with the position and also says the file "cannot
    // be opened".
    for (const Case& c : cases) {
        try {
            Build(c.manifest);
            ADD_FAILURE() << "no error for " << c.manifest;
        } catch (const kpack::PackError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
            EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
        }
    }
}

TEST_F(PackageBuild, TheExampleProductBuilds) {
    // Reads the example manifest named by KPACK_EXAMPLE_MANIFEST and builds it with default
    // options.
    kpack::Manifest m = kpack::ReadManifestFile(KPACK_EXAMPLE_MANIFEST);
    EXPECT_EQ(m.productName, "Hello Kestrel");
    // A wizard installer with every standard page its texts call for.
    EXPECT_FALSE(m.config.configFlags & kUnattended);
    ASSERT_EQ(m.variants.size(), 1u);
    const std::vector<uint8_t> pages = {kPageWelcome, kPageInformation,  kPageLicence,
                                        kPageFolder,  kPageConfirmation, kPageProgress,
                                        kPageEnd};
    EXPECT_EQ(m.variants[0].record.pageSequence, pages);
    const std::string path = folder_.Path("hello.pkg");
    kpack::WritePackageFile(path, kpack::BuildPackage(m));
    ReadPackage p = ReadPackageFile(path);
    ASSERT_TRUE(p.endRecordFound);
    std::vector<ListEntry> list = List(p, 0);
    EXPECT_GE(list.size(), 4u);
    for (const ListEntry& e : list) {
        EXPECT_EQ(e.folderKind, uint32_t{kInstallFolderKeep});
        // Each entry's member must decode to exactly its recorded size; an entry without data
        // gives an empty member and must record 0.
        EXPECT_EQ(p.Member(e.archiveOffset, e.storedSize).size(), e.fileSize) << e.strings[0];
    }
}

}  // namespace

namespace {

// The runtime shows texts through the 8-bit system calls: what the manifest
// writes in UTF-8 must arrive in the package's code page, or not at all.
TEST_F(PackageBuild, TextsAreStoredInThePackagesCodePage) {
    folder_.Write("a.txt", "a");
    struct Case {
        const char* setup;   // extra [setup] lines
        const char* text;    // UTF-8 in the manifest
        std::string stored;  // bytes in the package; empty = refused
    } cases[] = {
        {"", "Ungültige Daten", "Ung\xFCltige Daten"},          // 1252 by default
        {"code-page = 1252\n", "Prix - 5 €", "Prix - 5 \x80"},  // also a file name: no ':'
        {"code-page = 1251\n", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"code-page = 1253\n", "Ωmega", "\xD9mega"},
        {"", "Ωmega", ""},                        // no omega in 1252
        {"code-page = 1251\n", "Ungültige", ""},  // no ü in 1251
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same UTF-8 text is used for message 31 of section 7 and for the destination file
        // name, so one case checks the conversion of both texts and paths.
        std::string manifest = std::string(R"([product]
name = "Pages"
[setup]
)") + c.setup + R"([[variant]]
messages.general.31 = ")" + c.text +
                               R"("
[[variant.file]]
source = "a.txt"
destination = ")" + c.text + R"(.txt"
)";
        // An empty expected value marks a character the code page lacks; the build must refuse the
        // manifest.
        if (c.stored.empty()) {
            EXPECT_THROW(Build(manifest), kpack::PackError);
            continue;
        }
        ReadPackage p = BuildAndRead(manifest);
        const Bytes& texts = p.Find(kChunkVariantTexts)->body;
        std::string all(texts.begin(), texts.end());
        // The trailing NUL makes the search match the whole converted text.
        EXPECT_NE(all.find(c.stored + '\0'), std::string::npos) << "message (7, 31)";
        EXPECT_EQ(List(p, 0)[0].strings[0], c.stored + ".txt") << "the file's path";
    }
}

TEST_F(PackageBuild, AnUnknownCodePageIsAManifestError) {
    for (const char* page : {"65001", "0", "99999", "12345"}) {
        SCOPED_TRACE(page);
        try {
            Build(std::string("[product]\nname = \"P\"\n[setup]\ncode-page = ") + page + "\n");
            ADD_FAILURE() << "accepted";
        } catch (const kpack::PackError& error) {
            EXPECT_NE(std::string(error.what()).find(":4:"), std::string::npos) << error.what();
        }
    }
}

}  // namespace

namespace {

// Log-only entries (no data to read or compress) whose strings make a file list
// of exactly `listSize` bytes: a list the size of a huge product's in no time.
std::vector<kpack::FileSpec> LogEntriesFilling(size_t listSize) {
    // Sizes are built up from entryBase, an entry with the same flags and path but empty
    // arguments; each argument character adds one byte. left starts at listSize minus an empty
    // list's size, and each entry consumes entryBase + arguments bytes.
    constexpr size_t kArgumentsPerEntry = 60000;  // keeps each entry below 64 KiB
    kpack::FileSpec spec;
    spec.flags = kLogOnly | kOsAll;
    spec.strings[kRelativePath] = "x.log";
    kpack::FileEntryInput probe;
    probe.flags = spec.flags;
    probe.strings = spec.strings;
    const size_t entryBase = kpack::BuildFileEntry(probe).size();
    size_t left = listSize - kpack::BuildFileList({}).size();
    std::vector<kpack::FileSpec> specs;
    while (left > 0) {
        size_t arguments = left - entryBase;  // all that is left, in one last entry
        if (arguments > kArgumentsPerEntry)
            arguments = std::min(kArgumentsPerEntry, left - 2 * entryBase);
        spec.strings[kRunArguments] = std::string(arguments, 'a');
        specs.push_back(spec);
        left -= entryBase + arguments;
    }
    return specs;
}

// A file of `size` zero bytes that takes no room on disk.
std::string SparseFile(const TestFolder& folder, const std::string& name, uintmax_t size) {
    // Created empty, then resize_file extends it with zeros; on a filesystem with sparse files
    // this takes no disk space.
    const std::string path = folder.Write(name, "");
    std::filesystem::resize_file(path, size);
    return path;
}

// The runtime refuses a chunk larger than kMaxChunkBody as damaged: one just at
// the limit must be written and read back whole.
TEST_F(PackageBuild, ChunksJustAtTheSizeLimitAreWritten) {
    kpack::Manifest m = kpack::ParseManifest(kHeader + "[[variant]]\n", folder_.path());
    // The first variant's list is replaced by log-only entries filling exactly kMaxChunkBody
    // bytes.
    m.variants[0].files = LogEntriesFilling(kMaxChunkBody);
    const std::string path = folder_.Path("out.pkg");
    kpack::WritePackageFile(path, kpack::BuildPackage(m));
    ReadPackage p = ReadPackageFile(path);
    const ReadChunk* list = p.Find(kChunkFileList);
    ASSERT_NE(list, nullptr) << "the runtime's reader refused the list";
    EXPECT_EQ(list->body.size(), kMaxChunkBody);
    EXPECT_EQ(list->flags, kChunkFlagCompressed)
        << "the limit holds for the announced, uncompressed size";
}

// Just above the limit, each kind of chunk is refused with its name and place,
// before any file is compressed (a build of a huge product takes long).
TEST_F(PackageBuild, ChunksOverTheSizeLimitAreRefusedByName) {
    folder_.Write("a.txt", "a file to compress");
    const std::string uninstaller = SparseFile(folder_, "uninst.exe", kMaxChunkBody + 1);
    // The extension chunk holds a 4-byte check word before the library.
    const std::string extension = SparseFile(folder_, "hooks.dll", kMaxChunkBody - 3);
    // A hand-made position, since this manifest has no [setup] section; the error must repeat it
    // as given.
    const kpack::SourcePos setupPlace{"kestrel.toml", 9, 15};
    struct Case {
        const char* what;
        std::function<void(kpack::Manifest&)> enlarge;
        std::string starts;
    } cases[] = {
        {"file list",
         [](kpack::Manifest& m) { m.variants[1].files = LogEntriesFilling(kMaxChunkBody + 1); },
         "kestrel.toml:7:1: the file list of variant 2 is 67108865 bytes (64.0 MiB); "
         "a package chunk may hold at most 64 MiB (67108864 bytes)"},
        {"texts",
         [](kpack::Manifest& m) {
             m.variants[0].messages.push_back({7, 31, std::string(kMaxChunkBody, 't')});
         },
         "kestrel.toml:4:1: the text record of variant 1 is "},
        {"uninstaller",
         [&](kpack::Manifest& m) {
             m.uninstaller = kpack::FileRef{uninstaller, setupPlace};
         },
         "kestrel.toml:9:15: the uninstaller '" + uninstaller + "' is 67108865 bytes"},
        {"extension library",
         [&](kpack::Manifest& m) {
             m.extensionLibrary = kpack::FileRef{extension, setupPlace};
         },
         "kestrel.toml:9:15: the extension library '" + extension +
             "' with its check word is 67108865 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kpack::Manifest m = kpack::ParseManifest(
            kHeader + "[[variant]]\n[[variant.file]]\nsource = \"a.txt\"\n[[variant]]\n",
            folder_.path());
        c.enlarge(m);
        kpack::BuildOptions options;
        bool compressed = false;
        // Set once the progress callback runs, which marks that compression has started.
        options.progress = [&compressed](size_t, size_t) { compressed = true; };
        try {
            kpack::BuildPackage(m, options);
            ADD_FAILURE() << "built";
        } catch (const kpack::PackError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
            EXPECT_NE(message.find("a package chunk may hold at most 64 MiB"), std::string::npos)
                << message;
        }
        EXPECT_FALSE(compressed) << "refused only after compressing the files";
    }
}

}  // namespace
