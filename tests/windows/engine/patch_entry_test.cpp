// Patch entries installed by the file loop: a second variant whose file is a
// patch against the first variant's entry gets the new file's exact bytes;
// every damage of the patch or its source ends with its error, leaves an
// existing destination as it was and leaves no temp file behind.
#include "tests/windows/engine/engine_fixture.h"

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/output_file.h"
#include "base/user_interface.h"
#include "engine/progress_report.h"
#include "engine/run_installation.h"
#include "package/decompress_frame.h"
#include "package/package_loader.h"
#include "package/patch_format.h"
#include "package/rotate_sum.h"
#include "package/variant_texts.h"
#include "shell/runtime_init.h"
#include "tests/windows/test_support.h"
#include "tools/pack/patch_encoder.h"

using namespace enginetest;

namespace {

// Variant 1 installs the old file; variant 2 installs the same file as a
// patch against variant 1's entry, and a plain file after it.
struct PatchedProduct {
    // Builds both variants for one folder. `full` stores the old file as its only entry, app.bin,
    // using sourceMethod. `update` stores after.txt as its entry 0. The patch record is filled in
    // here but never added to `update`, so Build can place it in the joined archive itself.
    PatchedProduct(const std::string& folder, const Bytes& oldFile, const Bytes& newFile,
                   kpack::Method sourceMethod = kpack::Method::kZlib)
        : full(folder), update(folder) {
        full.Add("app.bin", oldFile, sourceMethod);
        // The patch is computed once from the real old and new bytes. Damage cases may later
        // replace `data` or change the record, and Build uses whatever they left.
        data = kpack::BuildPatchData(oldFile, newFile);
        patch.kind = kKindPatch;
        patch.flags = kOsAll;
        patch.strings[kRelativePath] = "app.bin";
        // Size and sum describe the new file, not the patch, so the rebuilt output is checked
        // against them. The damage cases that change fileSize or flip fileSum depend on this.
        patch.fileSize = static_cast<uint32_t>(newFile.size());
        patch.fileSum = RotateSum(newFile.data(), newFile.size(), 0);
        // Variant 0, index 0 is the app.bin entry held by `full`, the source this patch is rebuilt
        // from.
        patch.dataVariant = 0;
        patch.dataIndex = 0;
        update.Add("after.txt", Content("after the patch"));
    }

    // Lays out one archive as full's members, then the patch bytes, then update's members, and
    // writes both file lists with offsets into that joined archive. Being const, it can be called
    // again on the same product to get identical bytes.
    Bytes Build() const {
        fixture::PackageBuilder b;
        b.Config(fixture::MinimalConfig(kUnattended));
        b.Variant(full.variant).Chunk(kChunkFileList, kpack::BuildFileList(full.entries));
        kpack::FileEntryInput p = patch;
        // The patch starts right after full's members. With a 5000-byte full archive, p gets
        // offset 5000.
        p.archiveOffset = static_cast<uint32_t>(full.archive.size());
        // A nonzero storedSize changes only the length written in the record, while all of `data`
        // is still appended. This is how a patch cut short is made.
        p.storedSize = storedSize ? storedSize : static_cast<uint32_t>(data.size());
        kpack::FileEntryInput after = update.entries[0];
        // after.txt was at offset 0 of update's own archive, so it moves past full's members and
        // the whole of `data`. With 5000 bytes of members and 800 of patch, it lands at 5800.
        // data.size() is used rather than p.storedSize because the appended bytes are always all
        // of `data`.
        after.archiveOffset += p.archiveOffset + static_cast<uint32_t>(data.size());
        // Variant 1 lists the patch first and after.txt second, so Status(0) in these tests is the
        // patch's entry.
        b.Variant(update.variant).Chunk(kChunkFileList, kpack::BuildFileList({p, after}));
        b.archive = full.archive;
        b.archive.insert(b.archive.end(), data.begin(), data.end());
        b.archive.insert(b.archive.end(), update.archive.begin(), update.archive.end());
        return b.Build();
    }

    // Each Product keeps its own archive and entry list; only Build joins them.
    Product full, update;
    kpack::FileEntryInput patch;
    Bytes data;               // the patch as stored
    uint32_t storedSize = 0;  // 0: the patch's own size
};

// Every percentage the interface is asked to show during InstallUpdateReporting, in order.
std::vector<unsigned> g_reported;
void RecordPercent(unsigned percent) { g_reported.push_back(percent); }

class PatchEntryTest : public EngineTest {
  protected:
    // Installs variant 2.
    void InstallUpdate(const PatchedProduct& product) {
        // SelectVariant(1) picks the second variant, the update, so the patch is installed against
        // what variant 0 describes.
        ASSERT_TRUE(run_.Load(product.Build()));
        SelectVariant(1);
        RunInstallation();
    }
    void InstallUpdateReporting(const PatchedProduct& product) {
        g_reported.clear();
        // The whole interface is saved and put back, so later tests see the original showPercent
        // again.
        const UserInterface saved = g_userInterface;
        g_userInterface.showPercent = RecordPercent;
        InstallUpdate(product);
        g_userInterface = saved;
    }
    // Only the installed files: no ".$$A" or ".$AA" temp file.
    void ExpectOnly(const std::vector<std::string>& names) {
        EXPECT_EQ(Names(folder_), names);
    }
};

// Makes a new version with three kinds of change: eight bytes inserted in the middle, every 997th
// byte from index 100 flipped, and 40 bytes cut at indexes 10 to 49. The result is 32 bytes
// shorter; 5000 bytes in give 4968 out. The input needs at least 50 bytes for the erase.
Bytes Edited(Bytes b) {
    b.insert(b.begin() + b.size() / 2, {'n', 'e', 'w', ' ', 'c', 'o', 'd', 'e'});
    // The flips run after the insert, so their positions count the eight new bytes.
    for (size_t i = 100; i < b.size(); i += 997) b[i] ^= 0x5A;
    b.erase(b.begin() + 10, b.begin() + 50);
    return b;
}

// Every case reuses folder_, so both installed files are deleted at its end. An existing file
// there only turns the expected status from Installed into Updated.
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
        // The patch is rebuilt from variant 0's stored member, not from this file, whose unrelated
        // text must simply be replaced.
        if (c.existing) fixture::WriteFile(folder_ + "app.bin", Content(c.existing));
        InstallUpdate(PatchedProduct(folder_, c.oldFile, c.newFile, c.sourceMethod));
        EXPECT_EQ(g_engine.errorState, 0);
        // Compared with == so that a mismatch of buffers up to 400000 bytes is reported without
        // printing them.
        EXPECT_TRUE(ReadBytes(folder_ + "app.bin") == c.newFile);
        EXPECT_EQ(Status(0), c.existing ? kStatusUpdated : kStatusInstalled);
        EXPECT_EQ(ReadBytes(folder_ + "after.txt"), Content("after the patch"));
        ExpectOnly({"after.txt", "app.bin"});
        DeleteFileA((folder_ + "app.bin").c_str());
        DeleteFileA((folder_ + "after.txt").c_str());
    }
}

TEST_F(PatchEntryTest, TheRebuiltFileGetsTheEntrysFileTimes) {
    // The times are set on the patch record before InstallUpdate builds the package, so they reach
    // variant 1's list.
    PatchedProduct product(folder_, RandomBytes(3000, 3), RandomBytes(3000, 4));
    product.patch.flags |= kHasFileTimes;
    product.patch.times = {0x01C0000000000000ull, 0x01C1000000000000ull, 0x01C2000000000000ull};
    InstallUpdate(product);
    ASSERT_EQ(g_engine.errorState, 0);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA((folder_ + "app.bin").c_str(), GetFileExInfoStandard, &data));
    // The two FILETIME halves are joined into one 64-bit count to compare with the stored value.
    const uint64_t lastWrite =
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(lastWrite, product.patch.times.lastWrite);
}

// The patch is the first of two entries: it reports from 0 towards 50 as its
// output grows, then 50 when it is complete.
TEST_F(PatchEntryTest, ARebuildReportsProgressByOutputPosition) {
    // 600000 bytes make the rebuild long enough to report many steps. With two entries in variant
    // 1, the patch should end at 50 and after.txt at 100.
    const Bytes oldFile = RandomBytes(600000, 8);
    InstallUpdateReporting(PatchedProduct(folder_, oldFile, Edited(oldFile)));
    ASSERT_EQ(g_engine.errorState, 0);
    ASSERT_GE(g_reported.size(), 4u);
    EXPECT_EQ(g_reported[g_reported.size() - 2], 50u) << "the patch's end";
    EXPECT_EQ(g_reported.back(), 100u);
    size_t between = 0;
    // The last two reports are checked above. Every earlier one must be at most 50 and strictly
    // greater than the one before, so no value is reported twice.
    for (size_t i = 0; i + 2 < g_reported.size(); ++i) {
        EXPECT_LE(g_reported[i], 50u);
        if (i) EXPECT_LT(g_reported[i - 1], g_reported[i]) << "only changes are reported";
        between += g_reported[i] > 0 && g_reported[i] < 50;
    }
    // At least ten values strictly between 0 and 50 show that progress moves with the output, not
    // only at the patch's end.
    EXPECT_GE(between, 10u);
}

// The size of each write the engine makes while RecordWrite is installed, in call order.
std::vector<DWORD> g_writeSizes;
BOOL WINAPI RecordWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    g_writeSizes.push_back(n);
    return WriteFile(h, data, n, written, o);
}

// Closing the program while the source is extracted or while the file is
// rebuilt: cancelled, the old file kept, no temp file of either kind left.
TEST_F(PatchEntryTest, AQuitDuringExtractionOrRebuildEndsAsCancelled) {
    // A first clean run with writes recorded finds where the rebuild begins. Quits are then placed
    // two writes into extraction and two writes past that point.
    const Bytes oldFile = RandomBytes(600000, 10);
    const PatchedProduct product(folder_, oldFile, Edited(oldFile));
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Where the rebuild's first write of a full output buffer comes.
    g_writeSizes.clear();
    g_engineWriteFile = RecordWrite;
    InstallUpdate(product);
    g_engineWriteFile = WriteFile;
    ASSERT_EQ(g_engine.errorState, 0);
    size_t firstRebuildWrite = 0;
    while (firstRebuildWrite < g_writeSizes.size() &&
           g_writeSizes[firstRebuildWrite] != kPatchOutputBuffer)
        ++firstRebuildWrite;
    // These asserts require more than four writes before the first full output buffer and more
    // than four after it. Both quit points must then fall inside the phase they are named for.
    ASSERT_GT(firstRebuildWrite, 4u);
    ASSERT_LT(firstRebuildWrite + 4, g_writeSizes.size());
    struct Case {
        const char* name;
        int writesUntilQuit;
    } cases[] = {
        {"while the source is extracted", 2},
        {"while the file is rebuilt", static_cast<int>(firstRebuildWrite) + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the old installed file and no after.txt left by the clean run, so
        // app.bin is the only name allowed afterwards.
        fixture::WriteFile(folder_ + "app.bin", Content("installed before"));
        DeleteFileA((folder_ + "after.txt").c_str());
        fixture::RunFixture run;
        // The same product is built again for each case, so each run sees identical bytes and the
        // counted write positions still hold.
        ASSERT_TRUE(run.Load(product.Build()));
        SelectVariant(1);
        QuitAfterWrites(c.writesUntilQuit);
        RunInstallation();
        // The write hook is put back after each run, whatever QuitAfterWrites installed.
        g_engineWriteFile = WriteFile;
        EXPECT_EQ(g_engine.errorState, kErrorCancelled);
        EXPECT_EQ(ReadBytes(folder_ + "app.bin"), Content("installed before"));
        EXPECT_EQ(Names(folder_), std::vector<std::string>{"app.bin"});
        // The quit must have been consumed by the run: no message may be left in this thread's
        // queue.
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    }
}

// A stored block of `contents`, uncompressed.
Bytes RawBlock(const Bytes& contents) {
    Bytes b;
    b.reserve(3 + contents.size());
    b.push_back(0);
    b.push_back(static_cast<uint8_t>(contents.size()));
    b.push_back(static_cast<uint8_t>(contents.size() >> 8));
    b.insert(b.end(), contents.begin(), contents.end());
    return b;
}

// Appends b to a copy of a, putting two blocks one after the other as patch data.
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One damage case: a function that spoils a PatchedProduct before Build, whether to continue on
// data errors, and the expected error state, where 0 means the run must succeed.
struct Damage {
    const char* name;
    void (*damage)(PatchedProduct& product);
    bool continueOnDataError;  // the /R switch
    int error;
};

// The sum and size cases change only what the record expects, so the patch bytes stay valid and
// only the check of the rebuilt output can fail.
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
         // Bytes 20 to 59 lie inside the archive's first member, the stored source, so extracting
         // it fails.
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
         // A hand-made uncompressed command block followed by an empty block. It bypasses the
         // encoder so the command can reach past the source.
         p.data = Join(RawBlock({0x03, 0xD0, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00}), RawBlock({}));
     },
     false, 18},
    {"compressed command block damaged",
     [](PatchedProduct& p) {
         Bytes commands(2000, 0x80);  // one literal byte each: compresses well
         p.data = kpack::StoredPatchBlock(commands);
         // Checks that the encoder really compressed this block, so flipping byte 9 hits
         // compressed data and not a plain command.
         ASSERT_EQ(p.data[0] & kPatchBlockCompressed, kPatchBlockCompressed);
         p.data[9] ^= 0xFF;
         const Bytes literals = kpack::StoredPatchBlock(RandomBytes(2000, 9));
         p.data.insert(p.data.end(), literals.begin(), literals.end());
         // 2000 one-literal commands take 2000 literal bytes, which the second block supplies.
         // fileSize is set to match, so only the flipped byte can fail the run.
         p.patch.fileSize = 2000;
     },
     false, 31},
};

// Each damage gets its own numbered subfolder, so what one case leaves behind cannot affect the
// next.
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
        // The damage runs after construction but before Build, so record changes and replaced data
        // all reach the package.
        d.damage(product);
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Build()));
        SelectVariant(1);
        // Set on every case, so a /R case does not carry over into the next.
        g_runState.continueOnDataError = d.continueOnDataError;
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, d.error);
        // On any error, the old file must remain untouched with nothing beside it, and errorDetail
        // must name something.
        if (d.error) {
            EXPECT_EQ(ReadBytes(folder + "app.bin"), Content("installed before"));
            EXPECT_EQ(Names(folder), std::vector<std::string>{"app.bin"});
            EXPECT_NE(std::string(g_engine.errorDetail), "");
        } else {
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"after.txt", "app.bin"}));
        }
        // Decompression failures are also checked against the high byte of LastDecompressionError.
        if (d.error == 31) EXPECT_EQ(LastDecompressionError & 0xFF00, 0x1100);
    }
}

// A source entry copied from beside the setup program (an update next to the
// old version's files on a medium): the file found there under the patch's
// own name is patched. A different file there fails the rebuilt file's check
// and leaves the installed copy as it was.
TEST_F(PatchEntryTest, ASourceBesideTheSetupProgramIsPatchedOrRefusedWhenItDiffers) {
    // The same 12000-byte size for both files means that only the rebuilt file's sum can tell the
    // wrong source apart, giving 21.
    const Bytes oldFile = RandomBytes(12000, 8), newFile = Edited(oldFile);
    const struct {
        const char* name;
        Bytes beside;
        int error;
    } cases[] = {
        {"the old version beside", oldFile, 0},
        {"another file beside", RandomBytes(12000, 9), 21},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + "beside" + std::to_string(n++) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        fixture::WriteFile(folder + "app.bin", Content("installed before"));
        PatchedProduct product(folder, oldFile, newFile);
        // The source entry, not the patch, is copied from the setup folder; the patch data itself
        // still comes from the archive.
        product.full.entries[0].flags |= kCopyFromSetupFolder;
        // The setup program's own folder, apart from the installation folder.
        const std::string medium = folder_ + "medium" + std::to_string(n) + "\\";
        CreateDirectoryA(medium.c_str(), nullptr);
        fixture::WriteFile(medium + "setup.pkg", product.Build());
        // The file beside the package takes the patch's own name, app.bin, where the source entry
        // looks for it.
        fixture::WriteFile(medium + "app.bin", c.beside);
        fixture::RunFixture run;
        ASSERT_TRUE(run.LoadFile(medium + "setup.pkg"));
        SelectVariant(1);
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, c.error);
        if (c.error) {
            EXPECT_EQ(ReadBytes(folder + "app.bin"), Content("installed before"));
            EXPECT_EQ(Names(folder), std::vector<std::string>{"app.bin"});
        } else {
            EXPECT_TRUE(ReadBytes(folder + "app.bin") == newFile);
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"after.txt", "app.bin"}));
        }
    }
}

// Out of memory at any allocation of a patched installation: error 12, or a
// complete installation; no block leaked, no temp file left.
TEST_F(PatchEntryTest, EachAllocationFailingInTurnEndsCleanly) {
    const Bytes oldFile = RandomBytes(20000, 6);
    Bytes newFile = oldFile;
    // Changing every ninth byte gives a patch with a compressed command block, as the assert below
    // checks, so decompression allocations are among those failed in turn.
    for (size_t i = 0; i < newFile.size(); i += 9) newFile[i] ^= 0x55;  // a compressed command block
    const PatchedProduct product(folder_, oldFile, newFile);
    ASSERT_EQ(product.data[0] & kPatchBlockCompressed, kPatchBlockCompressed);
    const Bytes package = product.Build();
    CreateDirectoryA(folder_.c_str(), nullptr);
    // Fails allocation n for n = 1, 2 and so on, and stops at the first n the run never reaches,
    // so each allocation of loading and installing fails once.
    for (uint32_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        // live counts blocks still allocated; it must return to this value once the package and
        // runtime are released.
        const int32_t liveBefore = g_allocationProbe.live;
        bool reached = false;
        {
            fixture::RunFixture run;
            g_allocationProbe.made = 0;
            g_allocationProbe.failAt = n;
            const bool loaded = run.Load(package);
            // A failed load is allowed; nothing is then installed or checked.
            if (loaded) {
                SelectVariant(1);
                RunInstallation();
            }
            reached = g_allocationProbe.made >= n;
            g_allocationProbe.failAt = 0;
            // Any error must be the out-of-memory one, and a run without an error must have
            // installed the exact new file.
            if (loaded && g_engine.errorState != 0) {
                EXPECT_EQ(g_engine.errorState, kErrorOutOfMemory) << g_engine.errorDetail;
            } else if (loaded) {
                EXPECT_TRUE(ReadBytes(folder_ + "app.bin") == newFile);
            }
            // ".$" catches both temp-name forms, ".$$A" and ".$AA".
            for (const std::string& name : Names(folder_))
                EXPECT_EQ(name.find(".$"), std::string::npos) << name;
            // Released inside the scope, so the leak check that follows sees every block the run
            // made.
            ReleasePackage();
            ReleaseRuntime();
        }
        EXPECT_EQ(g_allocationProbe.live, liveBefore) << "blocks leaked";
        // Installed files are removed so every round starts from an empty folder.
        for (const std::string& name : Names(folder_)) DeleteFileA((folder_ + name).c_str());
        if (!reached) break;
    }
}

// The authoring tool and the installer program together: a manifest whose
// first variant patches the second variant's file, stored in the package or
// copied from beside the setup program (an update on the medium that holds
// the old version's files).
TEST(PatchEntryProgram, AManifestsPatchEntryInstallsThroughTheInstallerProgram) {
    const Bytes oldFile = RandomBytes(150000, 7);
    Bytes newFile = Edited(oldFile);
    // Appending the first 70000 old bytes gives the encoder long copies from the source.
    newFile.insert(newFile.end(), oldFile.begin(), oldFile.begin() + 70000);
    const struct {
        const char* name;
        const char* sourceFlags;  // of the old version's entry
        bool oldBesideSetup;
    } cases[] = {
        {"stored source", "", false},
        {"source beside the setup program", "flags = [\"copy-from-setup-folder\"]\n", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = wintest::TestFolder() + "patch-program" + std::to_string(n++);
        const std::string sources = base + "-sources\\", target = base + "-target\\";
        const std::string medium = base + "-medium\\";
        CreateDirectoryA(sources.c_str(), nullptr);
        CreateDirectoryA(medium.c_str(), nullptr);
        fixture::WriteFile(sources + "old.bin", oldFile);
        fixture::WriteFile(sources + "new.bin", newFile);
        if (c.oldBesideSetup) {
            CreateDirectoryA((medium + "bin").c_str(), nullptr);
            fixture::WriteFile(medium + "bin\\app.bin", oldFile);
        }
        // patch-from names the destination as BIN/App.bin, and it is expected to match the Old
        // variant's bin/app.bin.
        const std::string manifest = R"([product]
name = "Kestrel Patch Program"
[setup]
unattended = true
uninstaller = false
[[variant]]
name = "Current"
flags = []
folder = ')" + target + R"('
[[variant.file]]
source = "new.bin"
destination = "bin/app.bin"
patch-from = { variant = "Old", destination = "BIN/App.bin" }
[[variant]]
name = "Old"
flags = []
folder = ')" + target + R"('
[[variant.file]]
)" + c.sourceFlags + R"(source = "old.bin"
destination = "bin/app.bin"
)";
        // The manifest is parsed with sources read from `sources`, and the package is joined with
        // the stub into a setup program on the medium folder.
        const Bytes package = kpack::BuildPackage(kpack::ParseManifest(manifest, sources));
        const std::string setup = medium + "patch-setup.exe";
        fixture::WriteFile(setup, kpack::SetupExeBytes(wintest::StubBytes(), package));
        EXPECT_EQ(wintest::RunToEnd(setup), 0u);
        EXPECT_TRUE(ReadBytes(target + "bin\\app.bin") == newFile);
        // bin must hold only app.bin afterwards, with no temp file from the rebuild.
        EXPECT_EQ(Names(target + "bin"), std::vector<std::string>{"app.bin"});
    }
}

}  // namespace
