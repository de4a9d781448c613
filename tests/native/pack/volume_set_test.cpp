// Multi-disk sets: kestrel-pack cuts the output into volume files, the
// runtime's archive reader reads the entries back across them, and inspect
// reports what it finds beside a setup program.
#include <gtest/gtest.h>

#include <string.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/user_interface.h"
#include "base/run_state.h"
#include "engine/decompress_entry.h"
#include "package/archive_stream.h"
#include "package/file_list.h"
#include "package/setup_package.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/volume_set.h"

namespace {

using kpack::Bytes;
namespace fs = std::filesystem;

// Holds the parts of a loaded file entry that the reads below need, copied out of g_package.
struct Entry {
    std::string path;
    uint32_t archiveOffset, storedSize, fileSize, fileSum;
};

// The loaded package's entries, in archive order.
std::vector<Entry> LoadedEntries() {
    // Walks entryCount entries from firstEntry through NextEntry. It needs a package already
    // loaded by a RunFixture, and gives an empty list when there are no entries.
    std::vector<Entry> entries;
    FileEntry* e = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, e = NextEntry(e))
        entries.push_back(Entry{EntryString(e, kRelativePath), EntryArchiveOffset(e),
                                EntryStoredSize(e), EntryFileSize(e), EntryFileSum(e)});
    return entries;
}

// Reads entry `e` the way the file loop does; the bytes, or the failure.
struct Read {
    // Holds the positioning outcome. result stays -1 when positioning failed and nothing was
    // decompressed, and it is set to -2 when decompression returned kEntryOk but the count or sum
    // differs.
    Positioning positioned;
    int result = -1;
    Bytes bytes;
};
Read ReadEntry(const Entry& e) {
    // Positions the archive at the entry's offset, which may mean changing to another volume or
    // asking for a disk. On any outcome other than kOk, the entry is not read.
    Read r{PositionArchive(e.archiveOffset)};
    if (r.positioned != Positioning::kOk) return r;
    // Every decompressed byte is appended to r.bytes.
    EntryOutput output{fixture::AppendToBytes, &r.bytes, e.fileSize};
    uint32_t count = 0, sum = 0;
    // Reads storedSize bytes from the current volume, which may cross into later volumes, and
    // reports how many bytes came out and their sum.
    r.result = DecompressEntry(output, &g_archive.volume, e.storedSize, &count, &sum);
    // A good return code is not enough. The byte count and sum must match what the entry records,
    // or the read counts as failed.
    if (r.result == kEntryOk && (count != e.fileSize || sum != e.fileSum)) r.result = -2;
    return r;
}

// `package` without its first chunk, the digest.
Bytes WithoutDigest(const Bytes& package) {
    // Keeps the marker. The first chunk's body length is the 32-bit value 4 bytes into its header,
    // so that chunk ends at marker + header size + length. Everything after that point is copied
    // unchanged.
    Bytes out(package.begin(), package.begin() + kMarkerLength);
    const size_t next = kMarkerLength + kChunkHeaderSize + ReadU32(&package[kMarkerLength + 4]);
    out.insert(out.end(), package.begin() + next, package.end());
    return out;
}

class VolumeSet : public ::testing::Test {
  protected:
    void SetUp() override {
        // big.bin is 100000 random bytes, which compress poorly, so it stays large enough to cross
        // volume boundaries. The other files sit before and after it.
        folder_.Write("first.txt", std::string(700, 'f'));
        folder_.WriteBytes("big.bin", fixture::RandomBytes(100000, 7));
        folder_.Write("middle.txt", std::string(3000, 'm'));
        folder_.WriteBytes("last.bin", fixture::RandomBytes(9000, 8));
        package_ = kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Volumes"
# No drawn side picture: the volume sizes below count on headers that are
# small beside big.bin.
[setup.page-style]
side-picture = "none"
[[variant]]
[[variant.file]]
source = "first.txt"
[[variant.file]]
source = "big.bin"
[[variant.file]]
source = "middle.txt"
[[variant.file]]
source = "last.bin"
)",
                                                            folder_.path()));
        // The mechanics of cutting, on a package without its digest (which
        // SealedVolumes, tested with the digest, rewrites for each set).
        package_ = WithoutDigest(package_);
        // file_ is the package file itself. archiveAt_ is the first archive byte, just past the
        // 4-byte archive length field that ArchiveLengthPosition finds. The next test reads that
        // field at archiveAt_ - 4.
        file_ = kpack::PackageFileBytes(package_);
        archiveAt_ = kpack::ArchiveLengthPosition(file_, package_.size()) + 4;
    }

    // Loads the set whose first file is pieces[0], with the volume files
    // written beside it; the entries as the runtime reads them.
    std::vector<Entry> LoadSet(fixture::RunFixture& run, const std::vector<Bytes>& pieces) {
        // Loads pieces[0] as the package file. run.path is where it was written, and the volume
        // names derive from it.
        EXPECT_TRUE(run.Load(pieces[0]));
        // The runtime looks for them beside the package file.
        for (size_t k = 1; k < pieces.size(); ++k) {
            // Volume k is named from the package path and k, and each volume file is recorded so
            // it can be removed later.
            volumes_.push_back(kpack::VolumeFileName(run.path, static_cast<int>(k)));
            fixture::WriteFile(volumes_.back(), pieces[k]);
        }
        // Opened only after every volume file exists, so the reader finds all of them.
        EXPECT_TRUE(OpenArchive());
        return LoadedEntries();
    }
    void TearDown() override {
        // The archive is closed before the volume files it may hold open are removed.
        CloseArchive();
        for (const std::string& v : volumes_) fs::remove(v);
    }
    // Gives the first entry with that path. If there is none, it records a failure and returns the
    // first entry, so `entries` must not be empty.
    const Entry& Named(const std::vector<Entry>& entries, const std::string& name) {
        for (const Entry& e : entries)
            if (e.path == name) return e;
        ADD_FAILURE() << name;
        return entries.front();
    }

    TestFolder folder_;
    // package_ is the package without its digest, and file_ is the package file built from it.
    Bytes package_, file_;
    size_t archiveAt_ = 0;
    // The volume files written by LoadSet. Tests that load more than one set empty this list
    // themselves.
    std::vector<std::string> volumes_;
};

TEST_F(VolumeSet, SplitsAtTheSizeAndTheRuntimeReadsEveryEntryBack) {
    // Where big.bin lies, from the unsplit package.
    Entry big;
    {
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(file_));
        big = Named(LoadedEntries(), "big.bin");
    }
    // big.bin's position in the whole file, as an archive offset plus the start of the archive.
    // Using it as the volume size ends the first piece exactly where big.bin begins.
    const uint64_t bigStart = archiveAt_ + big.archiveOffset;
    // Sizes are chosen around big.bin. file_.size() fits in one piece, and one byte less needs
    // two. bigStart + storedSize / 2 must leave big.bin in at least two volumes. bigStart + 20000
    // gives volumes small enough that big.bin, which stays large, touches at least three.
    struct Case {
        const char* name;
        uint64_t size;
        size_t pieces;   // 0: more than one, counted by the test
        int bigVolumes;  // volumes big.bin lies in, at least
    } cases[] = {
        {"it fits", file_.size(), 1, 1},
        {"one byte over", file_.size() - 1, 2, 1},
        {"a volume ends where big.bin starts", bigStart, 0, 1},
        {"big.bin spans two volumes", bigStart + big.storedSize / 2, 0, 2},
        {"big.bin spans three volumes", bigStart + 20000, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cuts the package file into pieces of at most c.size bytes: pieces[0] holds the package
        // and the first part of the archive, and each later piece is a volume.
        const std::vector<Bytes> pieces = kpack::SplitIntoVolumes(file_, package_.size(), c.size);
        if (c.pieces) EXPECT_EQ(pieces.size(), c.pieces);
        // Every piece within the size, each volume's length field exact, and
        // the pieces together hold the archive unchanged.
        Bytes archive(pieces[0].begin() + archiveAt_, pieces[0].end());
        // The first piece's archive length field counts only the archive bytes in that piece, not
        // the whole archive.
        EXPECT_EQ(ReadU32(&pieces[0][archiveAt_ - 4]), archive.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            EXPECT_LE(pieces[k].size(), c.size) << "piece " << k;
            if (k == 0) continue;
            // Each volume starts with its own 4-byte length, which counts every byte after it.
            // Those 4 bytes are skipped when rebuilding the archive.
            EXPECT_EQ(ReadU32(pieces[k].data()), pieces[k].size() - 4) << "volume " << k;
            archive.insert(archive.end(), pieces[k].begin() + 4, pieces[k].end());
        }
        // The archive parts, joined in order, must give the original archive byte for byte with
        // nothing left over.
        EXPECT_TRUE(std::equal(archive.begin(), archive.end(), file_.begin() + archiveAt_) &&
                    archive.size() == file_.size() - archiveAt_);

        fixture::RunFixture run;
        std::vector<Entry> entries = LoadSet(run, pieces);
        ASSERT_EQ(entries.size(), 4u);
        // In archive order, then the first one again: an offset in an
        // earlier volume than the current one.
        entries.push_back(entries.front());
        int bigVolumes = 0;
        for (const Entry& e : entries) {
            SCOPED_TRACE(e.path);
            const int before = g_archive.volumeNumber;
            Read r = ReadEntry(e);
            EXPECT_EQ(r.positioned, Positioning::kOk);
            EXPECT_EQ(r.result, kEntryOk);
            // The number of volumes big.bin touched. For example, starting in volume 0 and ending
            // in volume 2 gives 2 - 0 + 1 = 3.
            if (e.path == "big.bin") bigVolumes = g_archive.volumeNumber - before + 1;
        }
        EXPECT_GE(bigVolumes, c.bigVolumes);
        // TearDown runs only once per test, so each case closes the archive and removes its
        // volumes before the next set is loaded.
        CloseArchive();
        for (const std::string& v : volumes_) fs::remove(v);
        volumes_.clear();
    }
}

TEST_F(VolumeSet, ASizeTooSmallForTheProgramAndItsHeadersIsAnError) {
    for (uint64_t size :
         {uint64_t{1}, uint64_t{4}, uint64_t{archiveAt_ - 1}, uint64_t{archiveAt_}}) {
        SCOPED_TRACE(size);
        try {
            kpack::SplitIntoVolumes(file_, package_.size(), size);
            ADD_FAILURE() << "no error";
        } catch (const kpack::PackError& error) {
            EXPECT_NE(std::string(error.what()).find("too small"), std::string::npos)
                << error.what();
        }
    }
    // One byte more is enough: the first piece is then exactly the headers plus one archive byte.
    EXPECT_EQ(kpack::SplitIntoVolumes(file_, package_.size(), archiveAt_ + 1)[0].size(),
              archiveAt_ + 1);
}

TEST_F(VolumeSet, AMissingVolumeFailsNamingIt) {
    fixture::RunFixture run;
    // Volumes of 30000 bytes cut big.bin's 100000 random bytes into at least four pieces.
    // volumes_[k] holds volume k + 1.
    const std::vector<Bytes> pieces = kpack::SplitIntoVolumes(file_, package_.size(), 30000);
    ASSERT_GE(pieces.size(), 4u);
    const std::vector<Entry> entries = LoadSet(run, pieces);
    fs::remove(volumes_[1]);  // .D02
    const Entry& big = Named(entries, "big.bin");
    const Entry& last = Named(entries, "last.bin");
    // Positioned at an entry that lies in or after the missing volume.
    Read at = ReadEntry(last);
    EXPECT_EQ(at.positioned, Positioning::kVolumeMissing);
    // The runtime records the name of the volume it could not find.
    EXPECT_EQ(std::string(g_runState.volumePath), kpack::VolumeFileName(run.path, 2));
    // Running into it in the middle of an entry: a failed read.
    strcpy(g_runState.volumePath, g_runState.packagePath);
    ASSERT_TRUE(OpenArchive());
    // big.bin starts in a volume that is present, so positioning works, but reading it runs into
    // volume 2. That read fails and the volume handle is closed.
    Read across = ReadEntry(big);
    EXPECT_EQ(across.positioned, Positioning::kOk);
    EXPECT_EQ(across.result, kEntryReadError);
    EXPECT_EQ(g_archive.volume, nullptr);
}

// What the disk prompt was asked, and what it answers.
struct PromptScript {
    // Every disk number the prompt was called with, in order. It is compared whole against each
    // case's expected list.
    std::vector<int> disksAsked;
    std::vector<bool> okAnswers;         // in turn; false once they run out
    std::vector<bool> cancelAnswers;     // in turn; true once they run out
    // The hidden volume is renamed back only once, at the first OK, which plays the user putting
    // the disk in.
    std::string putBackFrom, putBackTo;  // moved into place at the first OK
    int cancelsAsked = 0;
};
// The prompt is a plain function taking only the disk number, so it reaches its script through
// this global. The test sets it just before the read and clears it just after.
PromptScript* g_script = nullptr;

// The disk prompt as the wizard answers it: OK looks for the disk again;
// Cancel asks whether to stop, and only Yes gives up.
bool ScriptedDiskPrompt(int disk) {
    PromptScript& s = *g_script;
    s.disksAsked.push_back(disk);
    // The call's turn, counted from 0. OK answers are taken by turn.
    const size_t turn = s.disksAsked.size() - 1;
    const bool ok = turn < s.okAnswers.size() && s.okAnswers[turn];
    if (ok && !s.putBackFrom.empty()) {
        fs::rename(s.putBackFrom, s.putBackTo);
        s.putBackFrom.clear();
    }
    if (ok) return true;
    // Cancel answers are counted on their own, only for calls that did not answer OK.
    const size_t cancelTurn = static_cast<size_t>(s.cancelsAsked++);
    // Answers that run out mean stop, so a short script always ends.
    const bool stop = cancelTurn >= s.cancelAnswers.size() || s.cancelAnswers[cancelTurn];
    return !stop;
}

TEST_F(VolumeSet, FromRemovableMediaTheUserIsAskedForTheDiskUntilItIsThereOrTheyGiveUp) {
    struct Case {
        const char* name;
        std::vector<bool> ok, cancel;
        bool putBack;
        Positioning result;
        std::vector<int> disks;
        int cancels;
    } cases[] = {
        {"OK after putting the disk in", {true}, {}, true, Positioning::kOk, {2}, 0},
        {"OK without the disk, then with it",
         {false, true, true},
         {false},
         true,
         Positioning::kOk,
         {2, 2},
         1},
        {"Cancel, confirmed", {false}, {true}, false, Positioning::kCancelled, {2}, 1},
        {"Cancel, not confirmed, then confirmed",
         {false, false},
         {false, true},
         false,
         Positioning::kCancelled,
         {2, 2},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::RunFixture run;
        const std::vector<Bytes> pieces = kpack::SplitIntoVolumes(file_, package_.size(), 30000);
        const std::vector<Entry> entries = LoadSet(run, pieces);
        g_runState.deleteSelf = true;
        PromptScript script;
        script.okAnswers = c.ok;
        script.cancelAnswers = c.cancel;
        // Hides volume 1 by renaming it, so reading last.bin has to ask for disk 2, as each case's
        // expected disks show.
        const std::string hidden = volumes_[0] + ".away";
        fs::rename(volumes_[0], hidden);  // .D01, on disk 2
        if (c.putBack) {
            // The user puts the disk in before answering OK.
            script.putBackFrom = hidden;
            script.putBackTo = volumes_[0];
        }
        g_script = &script;
        // The prompt is replaced only for this read. The saved interface is put back before
        // anything is checked, so later cases and tests see the original prompt.
        const UserInterface saved = g_userInterface;
        g_userInterface.askForDisk = ScriptedDiskPrompt;
        Read r = ReadEntry(Named(entries, "last.bin"));
        g_userInterface = saved;
        g_script = nullptr;
        EXPECT_EQ(r.positioned, c.result);
        // The entry's bytes are checked only when the disk came back.
        if (c.result == Positioning::kOk) EXPECT_EQ(r.result, kEntryOk);
        EXPECT_EQ(script.disksAsked, c.disks);
        EXPECT_EQ(script.cancelsAsked, c.cancels);
        // When no OK moved the volume back, it is put back here so the cleanup below removes it.
        if (fs::exists(hidden)) fs::rename(hidden, volumes_[0]);
        CloseArchive();
        for (const std::string& v : volumes_) fs::remove(v);
        volumes_.clear();
    }
}

TEST_F(VolumeSet, InspectListsTheVolumesAndSaysWhichIsMissingOrHasAWrongLength) {
    const std::string setup = folder_.Path("set/setup.pkg");
    fs::create_directories(folder_.Path("set"));
    const std::vector<Bytes> pieces = kpack::SplitIntoVolumes(file_, package_.size(), 30000);
    ASSERT_GE(pieces.size(), 4u);
    // Writes the package file and its volumes into set/.
    kpack::WriteVolumeSet(setup, pieces);
    const std::string d02 = kpack::VolumeFileName(setup, 2);
    struct Case {
        const char* name;
        // A lambda without captures converts to this function pointer.
        void (*damage)(const std::string& d02);
        int rc;
        std::vector<std::string> said;
    } cases[] = {
        {"whole",
         [](const std::string&) {},
         0,
         {"volume 1: " + kpack::VolumeFileName(setup, 1) + ", archive " +
              std::to_string(pieces[1].size() - 4) + " bytes",
          "\"big.bin\" spans volumes 0 to ", "verdict: complete"}},
        {"D02 one byte short",
         [](const std::string& v) { fs::resize_file(v, fs::file_size(v) - 1); },
         1,
         {"volume 2: " + d02 + ", archive", "WRONG LENGTH", "verdict: INCOMPLETE"}},
        {"D02 missing",
         [](const std::string& v) { fs::remove(v); },
         1,
         {"volume 2: " + d02 + ": MISSING", "verdict: INCOMPLETE"}},
    };
    // Damage accumulates: the short D02 from the second case is then removed by the third, and
    // nothing is restored between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(d02);
        std::ostringstream out;
        // Inspect returns 0 for a complete set and 1 when a volume is missing or has the wrong
        // length.
        EXPECT_EQ(kpack::InspectPackage(setup, out), c.rc);
        for (const std::string& text : c.said)
            EXPECT_NE(out.str().find(text), std::string::npos) << text << "\n" << out.str();
    }
}

TEST_F(VolumeSet, TheCommandLineSizeWinsAndARebuildRemovesTheOlderSetsExtraVolumes) {
    const std::string manifest = folder_.Write("kestrel.toml", R"(
[product]
name = "Volumes"
[setup]
volume-size = "30K"
[setup.page-style]
side-picture = "none"
[[variant]]
[[variant.file]]
source = "big.bin"
[[variant.file]]
source = "last.bin"
)");
    const std::string out = folder_.Path("out/setup.pkg");
    fs::create_directories(folder_.Path("out"));
    // Runs the tool on the manifest with stderr sent to a file. It returns the exit code, or -1
    // for an abnormal end, together with the stderr text.
    auto build = [&](const std::string& extra) {
        const std::string err = folder_.Path("stderr.txt");
        const std::string command = std::string("'") + KPACK_TOOL + "' build '" + manifest +
                                    "' --package-only -o '" + out + "' " + extra + " 2>'" + err +
                                    "'";
        const int status = std::system(command.c_str());
        const Bytes text = ReadBytes(err);
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                              std::string(text.begin(), text.end()));
    };
    // Counts volume files from 1 up to the first one that does not exist.
    auto volumes = [&] {
        int n = 0;
        while (fs::exists(kpack::VolumeFileName(out, n + 1))) ++n;
        return n;
    };
    // Without the option, the manifest's 30K applies: three volumes, and the main file is no
    // larger than 30 * 1024 bytes.
    EXPECT_EQ(build("").first, 0);
    EXPECT_EQ(volumes(), 3) << "the manifest's 30K";
    EXPECT_LE(fs::file_size(out), 30u * 1024);
    // 45K on the command line overrides the manifest. The rebuild needs only two volumes and
    // removes the third left by the 30K build, saying so on stderr.
    auto [rc, err] = build("--volume-size 45K");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(volumes(), 2) << "the command line's 45K";
    EXPECT_NE(err.find("removed " + kpack::VolumeFileName(out, 3)), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(kpack::VolumeFileName(out, 3)));
    // At 1M everything fits in one file, and every older volume is gone. Inspect then accepts the
    // lone package file.
    EXPECT_EQ(build("--volume-size 1M").first, 0);
    EXPECT_EQ(volumes(), 0);
    std::ostringstream inspected;
    EXPECT_EQ(kpack::InspectPackage(out, inspected), 0) << inspected.str();
    // A malformed size is a usage error with exit code 2, and the message names the option.
    for (const char* bad : {"12X", "0", "K", "-5"}) {
        SCOPED_TRACE(bad);
        auto [badRc, badErr] = build(std::string("--volume-size ") + bad);
        EXPECT_EQ(badRc, 2);
        EXPECT_NE(badErr.find("--volume-size"), std::string::npos) << badErr;
    }
    // A size that parses but is too small to split the package is exit code 1 with a single error
    // line.
    const auto [smallRc, smallErr] = build("--volume-size 100");
    EXPECT_EQ(smallRc, 1);
    EXPECT_NE(smallErr.find("too small"), std::string::npos) << smallErr;
    EXPECT_EQ(std::count(smallErr.begin(), smallErr.end(), '\n'), 1) << smallErr;
}

// Bare integers and digit strings are bytes, and K and M multiply by 1024 and 1048576. For
// example, "1440K" is 1440 * 1024 = 1474560, and "650M" is 650 * 1048576 = 681574400. Zero,
// negative values, a missing number, an unknown unit, booleans and "5000M" are refused.
TEST(VolumeSize, TheManifestTakesBytesOrKAndMAndRefusesAnythingElse) {
    struct Case {
        const char* value;  // as written after "volume-size = "
        uint64_t bytes;     // 0: refused
    } cases[] = {
        {"1457664", 1457664},
        {"\"1440K\"", 1474560},
        {"\"650M\"", 681574400},
        {"\"700000\"", 700000},
        {"\"12X\"", 0},
        {"0", 0},
        {"-1", 0},
        {"\"K\"", 0},
        {"\"5000M\"", 0},
        {"true", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string manifest =
            std::string("[product]\nname = \"V\"\n[setup]\nvolume-size = ") + c.value +
            "\n[[variant]]\n";
        try {
            const kpack::Manifest m = kpack::ParseManifest(manifest, ".");
            EXPECT_EQ(m.volumeSize, c.bytes);
        } catch (const kpack::PackError& error) {
            EXPECT_EQ(c.bytes, 0u) << error.what();
            EXPECT_NE(std::string(error.what()).find(":4:"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("volume-size"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(VolumeSet, ASetThatCannotBeWrittenWholeLeavesNothingOfItBehind) {
    const std::string setup = folder_.Path("out/setup.pkg");
    // A directory named like the last volume makes writing that volume fail.
    fs::create_directories(folder_.Path("out/setup.D02"));  // in the way of the last volume
    const std::vector<Bytes> pieces = kpack::SplitIntoVolumes(file_, package_.size(), 48000);
    // 48000-byte pieces give the package file plus two volumes, the last of which is the blocked
    // setup.D02.
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_THROW(kpack::WriteVolumeSet(setup, pieces), kpack::PackError);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_.Path("out")))
        left.push_back(entry.path().filename().string());
    // Neither setup.pkg nor setup.D01 may remain after the failure. Only the blocking directory is
    // left.
    EXPECT_EQ(left, std::vector<std::string>{"setup.D02"});
}

}  // namespace
