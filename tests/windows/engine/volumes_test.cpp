// Installing from a multi-disk set: the setup program and its volume files
// setup.D01, setup.D02, with a file whose data runs from one into the next.
// In process for the errors, through the real program for the whole run and
// for the disk prompt of the temp copy that runs from removable media.
#include "tests/windows/engine/engine_fixture.h"
#include "tests/windows/engine/extension_hook_log.h"

#include <memory>

#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/run_installation.h"
#include "package/archive_stream.h"
#include "tests/windows/test_support.h"
#include "tools/pack/volume_set.h"

using namespace enginetest;

namespace {

const Bytes kBig = RandomBytes(300000, 21);
const Bytes kLast = RandomBytes(20000, 22);

// first.txt, big.bin and last.bin, with the disk questions in their texts.
Product VolumeProduct(const std::string& folder) {
    Product product(folder);
    product.Add("first.txt", Content("on the first disk"));
    product.Add("big.bin", kBig);
    product.Add("last.bin", kLast);
    product.variant.sections[7][13] = "Stop installing?";
    product.variant.sections[7][28] = "Please insert disk number %d.";
    return product;
}

// The setup program (`stub` and the package) cut into three: the program
// ends inside big.bin, .D01 holds exactly the rest of it, and last.bin lies
// in .D02.
std::vector<Bytes> ThreeVolumes(Product& product, const Bytes& stub) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        fixture::PackageBuilder builder = product.Package();
        builder.stub = stub;
        if (builder.markerOffset < stub.size())
            builder.markerOffset = static_cast<uint32_t>(stub.size());
        const Bytes file = builder.Build();
        const size_t packageSize = file.size() - builder.markerOffset;
        const uint64_t archiveAt = kpack::ArchiveLengthPosition(file, packageSize) + 4;
        const uint64_t last = product.entries[2].archiveOffset;
        // The first two files hold twice the size less archiveAt + 4 archive
        // bytes: exactly up to last.bin when the parity allows it.
        if ((last + archiveAt + 4) % 2 == 0) {
            const std::vector<Bytes> pieces =
                kpack::SplitIntoVolumes(file, packageSize, (last + archiveAt + 4) / 2);
            EXPECT_EQ(pieces.size(), 3u);
            EXPECT_GT(pieces[0].size() - archiveAt, product.entries[1].archiveOffset)
                << "big.bin must start in the setup program";
            return pieces;
        }
        // Otherwise one stored byte more after big.bin's stream, which the
        // reader passes over, moves last.bin on by one.
        product.archive.insert(product.archive.begin() + last, 0);
        product.entries[1].storedSize += 1;
        product.entries[2].archiveOffset += 1;
    }
    ADD_FAILURE() << "no layout in three volumes";
    return {};
}

std::string VolumeName(const std::string& setup, int k) { return kpack::VolumeFileName(setup, k); }

class VolumesTest : public EngineTest {
  protected:
    // Loads the set in process, with the volume files beside the package.
    void LoadSet(fixture::RunFixture& run, Product& product) {
        const std::vector<Bytes> pieces = ThreeVolumes(product, Bytes());
        ASSERT_EQ(pieces.size(), 3u);
        ASSERT_TRUE(run.Load(pieces[0]));
        for (int k = 1; k <= 2; ++k) {
            volumes_.push_back(VolumeName(run.path, k));
            fixture::WriteFile(volumes_.back(), pieces[k]);
        }
    }
    ~VolumesTest() override {
        for (const std::string& v : volumes_) DeleteFileA(v.c_str());
    }
    std::vector<std::string> volumes_;
};

TEST_F(VolumesTest, AMissingVolumeEndsTheInstallationWithError18NamingWhatIsMissing) {
    struct Case {
        const char* name;
        int missing;          // volume file number
        bool detailIsVolume;  // else the entry that ran into it
        std::vector<std::string> installed;
    } cases[] = {
        {".D01, in the middle of big.bin", 1, false, {"first.txt"}},
        {".D02, where last.bin starts", 2, true, {"big.bin", "first.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + std::to_string(c.missing) + "\\";
        Product product = VolumeProduct(folder);
        volumes_.clear();
        fixture::RunFixture run;
        LoadSet(run, product);
        DeleteFileA(volumes_[c.missing - 1].c_str());
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, 18);
        EXPECT_EQ(std::string(g_engine.errorDetail),
                  c.detailIsVolume ? volumes_[c.missing - 1] : std::string("big.bin"));
        // Nothing half-written and no temp file: only what was complete.
        EXPECT_EQ(Names(folder), c.installed);
        if (c.missing == 2) EXPECT_EQ(ReadBytes(folder + "big.bin"), kBig);
        for (const std::string& v : volumes_) DeleteFileA(v.c_str());
    }
}

// The disk prompt as a user who gives up answers it: Cancel, then Yes to
// stopping, which the prompt records as a cancel request.
struct DiskPromptSeen {
    std::vector<int> disks;
    bool cleanedUpBeforeAnswer = false;
};
DiskPromptSeen* g_promptSeen = nullptr;

bool GiveUpAtTheDiskPrompt(int disk) {
    g_promptSeen->disks.push_back(disk);
    if (!g_engine.installRunning) g_promptSeen->cleanedUpBeforeAnswer = true;
    RequestCancel();
    return false;
}

TEST_F(VolumesTest, GivingUpAtTheDiskPromptEndsTheInstallationAsCancelledKeepingWhatIsInPlace) {
    struct Case {
        const char* name;
        int missing;  // volume file number
        int disk;     // the disk asked for
        std::vector<std::string> installed;
    } cases[] = {
        {".D01, asked for in the middle of reading big.bin", 1, 2, {"first.txt"}},
        {".D02, asked for when positioning at last.bin", 2, 3, {"big.bin", "first.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + "gave-up-" + std::to_string(c.missing) + "\\";
        Product product = VolumeProduct(folder);
        volumes_.clear();
        fixture::RunFixture run;
        LoadSet(run, product);
        CreateDirectoryA(folder_.c_str(), nullptr);  // where the hook log goes
        ExtensionHookLog hooks(folder_ + "hooks-" + std::to_string(c.missing) + ".log");
        ASSERT_TRUE(hooks.Attached());
        g_runState.deleteSelf = true;  // as the copy from removable media runs
        DeleteFileA(volumes_[c.missing - 1].c_str());
        DiskPromptSeen seen;
        g_promptSeen = &seen;
        const UserInterface saved = g_userInterface;
        g_userInterface.askForDisk = GiveUpAtTheDiskPrompt;
        RunInstallation();
        g_userInterface = saved;
        g_promptSeen = nullptr;
        EXPECT_EQ(seen.disks, std::vector<int>{c.disk});
        EXPECT_FALSE(seen.cleanedUpBeforeAnswer);
        EXPECT_EQ(g_engine.errorState, kErrorCancelled);
        EXPECT_TRUE(g_runState.abandoned);
        EXPECT_FALSE(g_engine.installRunning);
        EXPECT_EQ(g_archive.volume, nullptr);
        EXPECT_EQ(hooks.Count("4 end -1|"), 1) << "one clean-up";
        // What was complete stays; nothing half-written, no temp file.
        EXPECT_EQ(Names(folder), c.installed);
        if (c.missing == 2) EXPECT_EQ(ReadBytes(folder + "big.bin"), kBig);
        for (const std::string& v : volumes_) DeleteFileA(v.c_str());
    }
}

// The real program, unattended, from its three files.
class VolumeSetRun : public ::testing::Test {
  protected:
    void Write(const std::string& name) {
        target_ = wintest::TestFolder() + name + "-installed\\";
        product_ = std::make_unique<Product>(VolumeProduct(target_));
        setup_ = wintest::TestFolder() + name + ".exe";
        const std::vector<Bytes> pieces = ThreeVolumes(*product_, wintest::StubBytes());
        ASSERT_EQ(pieces.size(), 3u);
        kpack::WriteVolumeSet(setup_, pieces);
    }
    void ExpectAllInstalled() {
        EXPECT_EQ(ReadBytes(target_ + "first.txt"), Content("on the first disk"));
        EXPECT_EQ(ReadBytes(target_ + "big.bin"), kBig);
        EXPECT_EQ(ReadBytes(target_ + "last.bin"), kLast);
        EXPECT_EQ(Names(target_), (std::vector<std::string>{"big.bin", "first.txt", "last.bin"}));
    }
    // Runs a copy of the program the way the copy from removable media runs:
    // the package named with /S, and /DEL, which turns the disk prompt on.
    bool StartAsTempCopy(wintest::Process& p) {
        copy_ = wintest::TestFolder() + "copy-of-" + setup_.substr(setup_.rfind('\\') + 1);
        return CopyFileA(setup_.c_str(), copy_.c_str(), FALSE) &&
               wintest::Start(p, copy_, "/S\"" + setup_ + "\" /DEL");
    }
    // The process's message box that shows `text`, waiting for it to appear.
    static HWND WaitForBox(const wintest::Process& p, const std::string& text) {
        for (int i = 0; i < 300; ++i) {
            for (HWND box : wintest::TopLevelWindows(p.id, "#32770"))
                if (IsWindowVisible(box) && wintest::DialogMessage(box) == text) return box;
            Sleep(100);
        }
        return nullptr;
    }
    void TearDown() override {
        for (int k = 1; k <= 2; ++k) DeleteFileA(VolumeName(setup_, k).c_str());
        DeleteFileA(setup_.c_str());
        if (!copy_.empty()) DeleteFileA(copy_.c_str());
        wintest::RemoveTree(target_);
    }

    std::unique_ptr<Product> product_;
    std::string target_, setup_, copy_;
};

TEST_F(VolumeSetRun, InstallsExactBytesFromThreeVolumesAndFailsWith18WhenOneIsMissing) {
    ASSERT_NO_FATAL_FAILURE(Write("three-volumes"));
    EXPECT_EQ(wintest::RunToEnd(setup_), 0u);
    ExpectAllInstalled();
    wintest::RemoveTree(target_);
    DeleteFileA(VolumeName(setup_, 2).c_str());
    EXPECT_EQ(wintest::RunToEnd(setup_), 18u);
    EXPECT_EQ(Names(target_), (std::vector<std::string>{"big.bin", "first.txt"}));
}

TEST_F(VolumeSetRun, TheTempCopyAsksForDisk2AndGoesOnOnceTheVolumeIsThere) {
    ASSERT_NO_FATAL_FAILURE(Write("disk-prompt-ok"));
    const std::string d01 = VolumeName(setup_, 1), away = d01 + ".away";
    ASSERT_TRUE(MoveFileA(d01.c_str(), away.c_str()));
    wintest::Process p;
    ASSERT_TRUE(StartAsTempCopy(p));
    HWND box = WaitForBox(p, "Please insert disk number 2.");
    ASSERT_NE(box, nullptr) << "no disk prompt";
    ASSERT_TRUE(MoveFileA(away.c_str(), d01.c_str()));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.Wait(), 0u);
    ExpectAllInstalled();
}

TEST_F(VolumeSetRun, CancelAtTheDiskPromptAndYesAbandonTheRunAsCancelled) {
    ASSERT_NO_FATAL_FAILURE(Write("disk-prompt-cancel"));
    const std::string d01 = VolumeName(setup_, 1), away = d01 + ".away";
    ASSERT_TRUE(MoveFileA(d01.c_str(), away.c_str()));
    wintest::Process p;
    ASSERT_TRUE(StartAsTempCopy(p));
    HWND box = WaitForBox(p, "Please insert disk number 2.");
    ASSERT_NE(box, nullptr) << "no disk prompt";
    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    HWND question = WaitForBox(p, "Stop installing?");
    ASSERT_NE(question, nullptr) << "no cancel question";
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(p.Wait(), 15u);
    // first.txt was complete before; nothing of big.bin, no temp file.
    EXPECT_EQ(Names(target_), std::vector<std::string>{"first.txt"});
    MoveFileA(away.c_str(), d01.c_str());
}

}  // namespace
