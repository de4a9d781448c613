// A [[variant.file]] with 'patch-from': stored as a patch against another
// entry of the package, shown as such by inspect, and refused at build time
// when the entry it names cannot be a patch's source.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/patch_format.h"
#include "package/record_layout.h"
#include "package/rotate_sum.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/package_fixture.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/patch_encoder.h"

namespace {

using kpack::Bytes;

// Full holds the old hello.exe, and Update's entry is rebuilt from it. The patch-from destination
// is a TOML string with an escaped backslash, so it names bin\hello.exe, while the file entries
// themselves use a forward slash.
const std::string kTwoVariants = R"([product]
name = "Patched"
[[variant]]
name = "Full"
[[variant.file]]
source = "old/readme.txt"
destination = "readme.txt"
[[variant.file]]
source = "old/hello.exe"
destination = "bin/hello.exe"
[[variant]]
name = "Update"
[[variant.file]]
source = "new/hello.exe"
destination = "bin/hello.exe"
patch-from = { variant = "Full", destination = "bin\\hello.exe" }
)";

// Writes source files into a temporary folder and builds packages from manifest text read against
// that folder.
class PatchManifest : public ::testing::Test {
  protected:
    // now_ is old_ with two bytes inserted at 50000 and byte 100 inverted, so 90002 bytes that
    // differ from old_ in only two spots. That keeps the expected patch small.
    void WriteSources() {
        old_ = fixture::RandomBytes(90000, 1);
        now_ = old_;
        now_.insert(now_.begin() + 50000, {'v', '2'});
        now_[100] ^= 0xFF;
        folder_.Write("old/readme.txt", "read me");
        folder_.WriteBytes("old/hello.exe", old_);
        folder_.WriteBytes("new/hello.exe", now_);
    }
    Bytes Build(const std::string& manifest) {
        return kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path()));
    }
    // Returns the PackError message, or an empty string when the build succeeds, so a missing
    // refusal fails the caller's find. Other exception types pass through.
    std::string BuildError(const std::string& manifest) {
        try {
            Build(manifest);
        } catch (const kpack::PackError& error) { return error.what(); }
        return "";
    }

    TestFolder folder_;
    Bytes old_, now_;
};

TEST_F(PatchManifest, TheEntryIsAPatchAgainstTheNamedEntryAndInspectShowsIt) {
    WriteSources();
    const std::string path = folder_.Path("out.pkg");
    kpack::WritePackageFile(path, Build(kTwoVariants));
    const ReadPackage p = ReadPackageFile(path);
    // The two file-list chunks are taken in package order: the first for Full, the second for
    // Update.
    const std::vector<ListEntry> full = DecodeFileList(p.Find(kChunkFileList, 0)->body);
    const std::vector<ListEntry> update = DecodeFileList(p.Find(kChunkFileList, 1)->body);
    // full.size() serves as "not found". The test expects the list to store the destination with a
    // backslash even though the manifest wrote a slash.
    size_t sourceIndex = full.size();
    for (size_t i = 0; i < full.size(); ++i)
        if (full[i].strings[kRelativePath] == "bin\\hello.exe") sourceIndex = i;
    ASSERT_LT(sourceIndex, full.size());
    const ListEntry* patch = nullptr;
    for (const ListEntry& e : update)
        if (e.strings[kRelativePath] == "bin\\hello.exe") patch = &e;
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->kind, kKindPatch);
    // Variant 0 is Full, the first in the manifest, and dataIndex is the source's position in
    // Full's list.
    EXPECT_EQ(patch->dataVariant, 0);
    EXPECT_EQ(patch->dataIndex, static_cast<int32_t>(sourceIndex));
    EXPECT_EQ(patch->fileSize, now_.size());
    // Size and checksum describe the rebuilt new file, not the stored patch bytes.
    EXPECT_EQ(patch->fileSum, RotateSum(now_.data(), now_.size(), 0));
    // The source member decodes through Member to the old file, so the patch has real archive data
    // to start from.
    EXPECT_TRUE(p.Member(full[sourceIndex].archiveOffset, full[sourceIndex].storedSize) == old_);
    // The patch is compared raw, straight from the archive, not through Member's method byte, and
    // must equal the encoder's output byte for byte.
    const Bytes stored(p.archive.begin() + patch->archiveOffset,
                       p.archive.begin() + patch->archiveOffset + patch->storedSize);
    EXPECT_TRUE(stored == kpack::BuildPatchData(old_, now_));
    // Two small edits in 90000 bytes must give a patch under 200 bytes; a full copy would fail
    // this.
    EXPECT_LT(stored.size(), 200u) << "a small edit makes a small patch";

    std::ostringstream out;
    // InspectPackage returns 0 when it finds no fault; its report is printed on failure.
    EXPECT_EQ(kpack::InspectPackage(path, out), 0) << out.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("data: patch, rebuilt from variant 0 entry " + std::to_string(sourceIndex)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("command block "), std::string::npos) << text;
    EXPECT_NE(text.find(", literal block "), std::string::npos) << text;
    EXPECT_NE(text.find("0 entries with bad data"), std::string::npos) << text;
}

// Inspect reads a patch's blocks and rebuilds its file as the installer
// would, so damage to any part of the stored patch is reported, never shown
// as a good entry.
TEST_F(PatchManifest, InspectReportsADamagedPatch) {
    WriteSources();
    const Bytes built = Build(kTwoVariants);
    const std::string path = folder_.Path("out.pkg");
    kpack::WritePackageFile(path, built);
    const Bytes file = ReadBytes(path);
    const ReadPackage p = ReadPackageFile(path);
    const std::vector<ListEntry> update = DecodeFileList(p.Find(kChunkFileList, 1)->body);
    ASSERT_EQ(update.size(), 1u);
    const ListEntry& patch = update[0];
    // The archive is the end of the file.
    const size_t at = file.size() - p.archive.size() + patch.archiveOffset;
    ASSERT_TRUE(Bytes(file.begin() + at, file.begin() + at + patch.storedSize) ==
                kpack::BuildPatchData(old_, now_));
    struct Case {
        const char* name;
        std::function<void(uint8_t* stored)> damage;
        const char* says;
    } cases[] = {
        {"command block longer than the file could use",
         [](uint8_t* d) {
             // Clears the compressed bit, switches to a 32-bit length and writes 0x7FFFFFF0 after
             // the header byte. The claimed block is then far larger than any rebuilt file could
             // use.
             d[0] = static_cast<uint8_t>((d[0] & ~kPatchBlockCompressed) | kPatchBlockLength32);
             WriteU32(d + 1, 0x7FFFFFF0u);
         },
         "command block: its header is cut off, or claims more"},
        {"command block longer than the stored data",
         [&](uint8_t* d) {
             // A u16 length equal to the whole stored size overruns the data, because the 3-byte
             // header already takes part of it.
             d[0] = 0;  // stored as it is, u16 length
             WriteU16(d + 1, static_cast<uint16_t>(patch.storedSize));
         },
         "command block: its header is cut off, or claims more"},
        {"last stored byte changed", [&](uint8_t* d) { d[patch.storedSize - 1] ^= 0x01; },
         "1 entries with bad data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy of the good file, so damage never accumulates across
        // cases.
        Bytes damaged = file;
        c.damage(&damaged[at]);
        const std::string damagedPath = folder_.WriteBytes("damaged.pkg", damaged);
        std::ostringstream out;
        // Each kind of damage must make InspectPackage return 1, and the good-entry count line
        // must not appear.
        EXPECT_EQ(kpack::InspectPackage(damagedPath, out), 1) << out.str();
        EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("0 entries with bad data"), std::string::npos) << out.str();
    }
}

TEST_F(PatchManifest, ASourceThatCannotStartAPatchIsRefused) {
    WriteSources();
    const std::string patchOf =
        "patch-from = { variant = \"Full\", destination = \"bin\\\\hello.exe\" }";
    // Each case edits the two-variant manifest by replacing the first occurrence of from with to,
    // and expects a build error containing message.
    struct Case {
        const char* name;
        std::string from, to;  // replaced in the two-variant manifest
        const char* message;
    } cases[] = {
        {"unknown variant", "variant = \"Full\", destination", "variant = \"Ful\", destination",
         "names no variant called \"Ful\""},
        {"unknown destination", "destination = \"bin\\\\hello.exe\" }",
         "destination = \"bin\\\\hallo.exe\" }",
         "names no file with destination \"bin\\hallo.exe\""},
        {"source that is a patch itself", "destination = \"bin/hello.exe\"\n[[variant]]",
         "destination = \"bin/hello.exe\"\n" + patchOf + "\n[[variant]]",
         "which is a patch itself"},
        {"source without archive data",
         "source = \"old/hello.exe\"\ndestination = \"bin/hello.exe\"",
         "destination = \"bin/hello.exe\"\nflags = [\"log-only\"]",
         "which has no data in the archive"},
        {"source beside the setup program without a source file",
         "source = \"old/hello.exe\"\ndestination = \"bin/hello.exe\"",
         "destination = \"bin/hello.exe\"\nflags = [\"copy-from-setup-folder\"]",
         "give it a 'source'"},
        {"source beside the setup program under another name",
         "destination = \"bin/hello.exe\"\n[[variant]]\nname = \"Update\"\n[[variant.file]]\n"
         "source = \"new/hello.exe\"\ndestination = \"bin/hello.exe\"",
         "destination = \"bin/hello.exe\"\nflags = [\"copy-from-setup-folder\"]\n[[variant]]\n"
         "name = \"Update\"\n[[variant.file]]\nsource = \"new/hello.exe\"\n"
         "destination = \"bin/hello2.exe\"",
         "the two destinations must be the same"},
        {"patch that carries no data", "patch-from = {",
         "flags = [\"copy-from-setup-folder\"]\npatch-from = {", "cannot go with"},
        {"no destination named", ", destination = \"bin\\\\hello.exe\" }", " }",
         "needs the 'variant' name and the 'destination'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string manifest = kTwoVariants;
        // Asserting the match keeps the cases in step with kTwoVariants: a from text that no
        // longer appears fails here instead of building the unchanged manifest.
        const size_t at = manifest.find(c.from);
        ASSERT_NE(at, std::string::npos);
        manifest.replace(at, c.from.size(), c.to);
        // BuildError runs a second time only to print the actual message when the expectation
        // fails.
        EXPECT_NE(BuildError(manifest).find(c.message), std::string::npos) << BuildError(manifest);
    }
}

}  // namespace
