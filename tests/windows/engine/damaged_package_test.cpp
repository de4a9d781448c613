// Damaged packages and damaged data: every fault ends the installation with a
// clear error code, leaves the destination with its old contents (or absent)
// and leaves no temp file behind.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/run_installation.h"
#include "package/decompress_frame.h"

using namespace enginetest;

namespace {

class DamagedPackageTest : public EngineTest {};

enum class Existing { kNone, kOld };

struct Damage {
    const char* name;
    void (*damage)(Product& product, kpack::FileEntryInput& entry);
    bool continueOnDataError;  // the /R switch
    int error;
    Existing existing;
};

const Damage kDamages[] = {
    {"corrupt member",
     [](Product& p, kpack::FileEntryInput& e) {
         for (uint32_t i = e.archiveOffset + 100; i < e.archiveOffset + 140; ++i)
             p.archive[i] ^= 0x77;
     },
     false, 31, Existing::kOld},
    {"unknown method", [](Product& p, kpack::FileEntryInput& e) { p.archive[e.archiveOffset] = 9; },
     false, 31, Existing::kNone},
    {"offset past the archive",
     [](Product& p, kpack::FileEntryInput& e) {
         e.archiveOffset = static_cast<uint32_t>(p.archive.size()) + 10;
     },
     false, 18, Existing::kOld},
    {"stored size past the archive",
     [](Product& p, kpack::FileEntryInput& e) {
         // The member is cut: the archive ends in the middle of its stream.
         p.archive.resize(e.archiveOffset + e.storedSize / 2);
     },
     false, 18, Existing::kNone},
    {"file size differs", [](Product&, kpack::FileEntryInput& e) { e.fileSize += 1; }, false, 21,
     Existing::kOld},
    {"sum differs", [](Product&, kpack::FileEntryInput& e) { e.fileSum ^= 0x100; }, false, 21,
     Existing::kNone},
    {"sum differs with /R", [](Product&, kpack::FileEntryInput& e) { e.fileSum ^= 0x100; }, true, 0,
     Existing::kOld},
    {"patch source names no entry",
     [](Product&, kpack::FileEntryInput& e) {
         e.kind = kKindPatch;
         e.dataVariant = 3;
         e.dataIndex = 77;
     },
     false, 18, Existing::kOld},
};

TEST_F(DamagedPackageTest, EachDamageGivesItsErrorAndLeavesNothingBehind) {
    const Bytes content = RandomBytes(60000, 11);
    CreateDirectoryA(folder_.c_str(), nullptr);
    int n = 0;
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        std::string folder = folder_ + std::to_string(n++) + "\\";
        Product product(folder);
        product.Add("before.txt", Content("installed before the damage"));
        kpack::FileEntryInput& victim = product.Add("victim.bin", content);
        d.damage(product, victim);
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        g_runState.continueOnDataError = d.continueOnDataError;
        CreateDirectoryA(folder.c_str(), nullptr);
        if (d.existing == Existing::kOld) fixture::WriteFile(folder + "victim.bin", Content("old"));
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, d.error);
        EXPECT_EQ(ReadBytes(folder + "before.txt"), Content("installed before the damage"));
        if (d.error == 0) {
            EXPECT_TRUE(Exists(folder + "victim.bin"));
        } else if (d.existing == Existing::kOld) {
            EXPECT_EQ(ReadBytes(folder + "victim.bin"), Content("old"));
        } else {
            EXPECT_FALSE(Exists(folder + "victim.bin"));
        }
        std::vector<std::string> names = Names(folder);
        EXPECT_LE(names.size(), 2u);
        for (const std::string& name : names)
            EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
        if (d.error == 31 && d.existing == Existing::kOld) {
            EXPECT_EQ(LastDecompressionError & 0xFF00, 0x1100)
                << std::hex << LastDecompressionError;
        }
        if (d.error == 21 || d.error == 18) EXPECT_NE(std::string(g_engine.errorDetail), "");
    }
}

TEST_F(DamagedPackageTest, ADataErrorAsksWhenSomeoneIsThere) {
    for (int button : {IDYES, IDNO}) {
        SCOPED_TRACE(button == IDYES ? "yes" : "no");
        Product product(folder_, 0);  // the wizard road: not unattended
        product.Add("x.txt", Content("x"));
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        lstrcpyA(g_engine.destinationPath, "C:\\Some Folder\\x.txt");
        BoxAnswerer answerer(button);
        bool goOn = AskContinueOnDataError();
        answerer.Wait();
        EXPECT_EQ(answerer.text,
                  "Data error in the following file:\nC:\\Some Folder\\x.txt\n\nDo you want to "
                  "continue anyway?");
        EXPECT_EQ(goOn, button == IDYES);
        EXPECT_EQ(g_engine.errorState, button == IDYES ? 0 : 21);
    }
}

TEST_F(DamagedPackageTest, ACopyFromAMissingSetupFolderFileFailsWithTheSystemError) {
    Product product(folder_);
    kpack::FileEntryInput beside;
    beside.flags = kOsAll | kCopyFromSetupFolder;
    beside.strings[kRelativePath] = "not-beside-the-package.dat";
    product.AddRecord(beside);
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 1000);
    EXPECT_EQ(g_engine.systemErrorCode, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(std::string(g_engine.errorDetail), "not-beside-the-package.dat");
    EXPECT_TRUE(Names(folder_).empty());
}

TEST_F(DamagedPackageTest, ACopyFromTheSetupFolderIsInstalledWritable) {
    Product product(folder_);
    kpack::FileEntryInput beside;
    beside.flags = kOsAll | kCopyFromSetupFolder;
    beside.strings[kRelativePath] = "beside.dat";
    product.AddRecord(beside);
    Load(product);
    std::string package = run_.path;
    std::string source = package.substr(0, package.find_last_of('\\') + 1) + "beside.dat";
    fixture::WriteFile(source, Content("from the disk"));
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY);  // as on a CD
    RunInstallation();
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(source.c_str());
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(ReadBytes(folder_ + "beside.dat"), Content("from the disk"));
    EXPECT_FALSE(GetFileAttributesA((folder_ + "beside.dat").c_str()) & FILE_ATTRIBUTE_READONLY);
}

}  // namespace
