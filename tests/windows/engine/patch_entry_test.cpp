// Patch entries installed by the file loop: a second variant whose file is a
// patch against the first variant's entry gets the new file's exact bytes;
// every damage of the patch or its source ends with its error, leaves an
// existing destination as it was and leaves no temp file behind.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/run_installation.h"
#include "package/decompress_frame.h"
#include "package/patch_format.h"
#include "package/rotate_sum.h"
#include "package/variant_texts.h"
#include "tools/pack/patch_encoder.h"

using namespace enginetest;

namespace {

// Variant 1 installs the old file; variant 2 installs the same file as a
// patch against variant 1's entry, and a plain file after it.
struct PatchedProduct {
    PatchedProduct(const std::string& folder, const Bytes& oldFile, const Bytes& newFile,
                   kpack::Method sourceMethod = kpack::Method::kZlib)
        : full(folder), update(folder) {
        full.Add("app.bin", oldFile, sourceMethod);
        data = kpack::BuildPatchData(oldFile, newFile);
        patch.kind = kKindPatch;
        patch.flags = kOsAll;
        patch.strings[kRelativePath] = "app.bin";
        patch.fileSize = static_cast<uint32_t>(newFile.size());
        patch.fileSum = RotateSum(newFile.data(), newFile.size(), 0);
        patch.dataVariant = 0;
        patch.dataIndex = 0;
        update.Add("after.txt", Content("after the patch"));
    }

    Bytes Build() const {
        fixture::PackageBuilder b;
        b.Config(fixture::MinimalConfig(kUnattended));
        b.Variant(full.variant).Chunk(kChunkFileList, kpack::BuildFileList(full.entries));
        kpack::FileEntryInput p = patch;
        p.archiveOffset = static_cast<uint32_t>(full.archive.size());
        p.storedSize = storedSize ? storedSize : static_cast<uint32_t>(data.size());
        kpack::FileEntryInput after = update.entries[0];
        after.archiveOffset += p.archiveOffset + static_cast<uint32_t>(data.size());
        b.Variant(update.variant).Chunk(kChunkFileList, kpack::BuildFileList({p, after}));
        b.archive = full.archive;
        b.archive.insert(b.archive.end(), data.begin(), data.end());
        b.archive.insert(b.archive.end(), update.archive.begin(), update.archive.end());
        return b.Build();
    }

    Product full, update;
    kpack::FileEntryInput patch;
    Bytes data;               // the patch as stored
    uint32_t storedSize = 0;  // 0: the patch's own size
};

class PatchEntryTest : public EngineTest {
  protected:
    // Installs variant 2.
    void InstallUpdate(const PatchedProduct& product) {
        ASSERT_TRUE(run_.Load(product.Build()));
        SelectVariant(1);
        RunInstallation();
    }
    // Only the installed files: no ".$$A" or ".$AA" temp file.
    void ExpectOnly(const std::vector<std::string>& names) {
        EXPECT_EQ(Names(folder_), names);
    }
};

Bytes Edited(Bytes b) {
    b.insert(b.begin() + b.size() / 2, {'n', 'e', 'w', ' ', 'c', 'o', 'd', 'e'});
    for (size_t i = 100; i < b.size(); i += 997) b[i] ^= 0x5A;
    b.erase(b.begin() + 10, b.begin() + 50);
    return b;
}

TEST_F(PatchEntryTest, TheSecondVariantsPatchInstallsTheNewFileExactly) {
    const Bytes small = RandomBytes(5000, 1), large = RandomBytes(400000, 2);
    struct Case {
        const char* name;
        Bytes oldFile, newFile;
        kpack::Method sourceMethod;
        const char* existing;  // null: no file there before
    } cases[] = {
        {"small edit", small, Edited(small), kpack::Method::kZlib, nullptr},
        {"large file, long copies", large, Edited(large), kpack::Method::kBzip2, nullptr},
        {"over an older copy", small, Edited(small), kpack::Method::kZlib, "installed before"},
        {"new file empty", small, {}, kpack::Method::kZlib, "installed before"},
        {"old file empty", {}, small, kpack::Method::kZlib, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDirectoryA(folder_.c_str(), nullptr);
        if (c.existing) fixture::WriteFile(folder_ + "app.bin", Content(c.existing));
        InstallUpdate(PatchedProduct(folder_, c.oldFile, c.newFile, c.sourceMethod));
        EXPECT_EQ(g_engine.errorState, 0);
        EXPECT_TRUE(ReadBytes(folder_ + "app.bin") == c.newFile);
        EXPECT_EQ(Status(0), c.existing ? kStatusUpdated : kStatusInstalled);
        EXPECT_EQ(ReadBytes(folder_ + "after.txt"), Content("after the patch"));
        ExpectOnly({"after.txt", "app.bin"});
        DeleteFileA((folder_ + "app.bin").c_str());
        DeleteFileA((folder_ + "after.txt").c_str());
    }
}

TEST_F(PatchEntryTest, TheRebuiltFileGetsTheEntrysFileTimes) {
    PatchedProduct product(folder_, RandomBytes(3000, 3), RandomBytes(3000, 4));
    product.patch.flags |= kHasFileTimes;
    product.patch.times = {0x01C0000000000000ull, 0x01C1000000000000ull, 0x01C2000000000000ull};
    InstallUpdate(product);
    ASSERT_EQ(g_engine.errorState, 0);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((folder_ + "app.bin").c_str(), GetFileExInfoStandard, &data));
    const uint64_t lastWrite =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(lastWrite, product.patch.times.lastWrite);
}

// A stored block of `contents`, uncompressed.
Bytes RawBlock(const Bytes& contents) {
    Bytes b{0, static_cast<uint8_t>(contents.size()), static_cast<uint8_t>(contents.size() >> 8)};
    b.insert(b.end(), contents.begin(), contents.end());
    return b;
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Damage {
    const char* name;
    void (*damage)(PatchedProduct& product);
    bool continueOnDataError;  // the /R switch
    int error;
};

const Damage kDamages[] = {
    {"rebuilt sum differs", [](PatchedProduct& p) { p.patch.fileSum ^= 0x100; }, false, 21},
    {"rebuilt sum differs, kept with /R", [](PatchedProduct& p) { p.patch.fileSum ^= 0x100; },
     true, 0},
    {"rebuilt file shorter than its entry", [](PatchedProduct& p) { p.patch.fileSize += 1; },
     false, 21},
    {"rebuilt file longer than its entry", [](PatchedProduct& p) { p.patch.fileSize -= 1; },
     false, 18},
    {"source member damaged",
     [](PatchedProduct& p) {
         for (size_t i = 20; i < 60; ++i) p.full.archive[i] ^= 0x77;
     },
     false, 31},
    {"source sum differs", [](PatchedProduct& p) { p.full.entries[0].fileSum ^= 1; }, false, 21},
    {"patch data cut short", [](PatchedProduct& p) { p.storedSize = 5; }, false, 18},
    {"literal run with no literals",
     [](PatchedProduct& p) { p.data = Join(kpack::StoredPatchBlock({0x80}), kpack::StoredPatchBlock({})); },
     false, 19},
    {"copy outside the source",
     [](PatchedProduct& p) {
         p.data = Join(RawBlock({0x03, 0xD0, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00}), RawBlock({}));
     },
     false, 18},
    {"compressed command block damaged",
     [](PatchedProduct& p) {
         Bytes commands(2000, 0x80);  // one literal byte each: compresses well
         p.data = kpack::StoredPatchBlock(commands);
         ASSERT_EQ(p.data[0] & kPatchBlockCompressed, kPatchBlockCompressed);
         p.data[9] ^= 0xFF;
         const Bytes literals = kpack::StoredPatchBlock(RandomBytes(2000, 9));
         p.data.insert(p.data.end(), literals.begin(), literals.end());
         p.patch.fileSize = 2000;
     },
     false, 31},
};

TEST_F(PatchEntryTest, EachDamageGivesItsErrorAndLeavesTheOldFileAndNoTempFile) {
    const Bytes oldFile = RandomBytes(30000, 5);
    int n = 0;
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        const std::string folder = folder_ + std::to_string(n++) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        fixture::WriteFile(folder + "app.bin", Content("installed before"));
        PatchedProduct product(folder, oldFile, Edited(oldFile));
        d.damage(product);
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Build()));
        SelectVariant(1);
        g_runState.continueOnDataError = d.continueOnDataError;
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, d.error);
        if (d.error) {
            EXPECT_EQ(ReadBytes(folder + "app.bin"), Content("installed before"));
            EXPECT_EQ(Names(folder), std::vector<std::string>{"app.bin"});
            EXPECT_NE(std::string(g_engine.errorDetail), "");
        } else {
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"after.txt", "app.bin"}));
        }
        if (d.error == 31) EXPECT_EQ(LastDecompressionError & 0xFF00, 0x1100);
    }
}

}  // namespace
