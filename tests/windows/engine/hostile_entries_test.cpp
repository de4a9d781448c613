// Entries crafted to do harm: members that expand far beyond their stated
// size, paths that climb out of the installation folder or name another
// drive, kinds and folder kinds the installer does not know. Each one ends
// with its error, writes at most the size its entry states, and leaves
// nothing outside the installation folder and no temp file.
#include "tests/windows/engine/engine_fixture.h"

#include "engine/engine_state.h"
#include "engine/output_file.h"
#include "engine/run_installation.h"
#include "tests/windows/test_support.h"

using namespace enginetest;

namespace {

class HostileEntriesTest : public EngineTest {};

uint64_t g_bytesWritten = 0;
BOOL WINAPI CountingWrite(HANDLE h, LPCVOID data, DWORD n, LPDWORD written, LPOVERLAPPED o) {
    g_bytesWritten += n;
    return WriteFile(h, data, n, written, o);
}

struct Hostile {
    const char* name;
    void (*make)(Product&);
    bool refusedAtLoad;
    int error;  // when loaded
};

void Bomb(Product& p, kpack::Method method) {
    // 30 MB of zeros packs into a few kilobytes; the entry claims 27 bytes.
    kpack::FileEntryInput& e = p.Add("bomb.bin", Bytes(30u << 20, 0), method);
    e.fileSize = 27;
}

TEST_F(HostileEntriesTest, EachEndsWithItsErrorWithinItsFolderAndLeavesNoTempFile) {
    const Hostile cases[] = {
        {"zlib bomb", [](Product& p) { Bomb(p, kpack::Method::kZlib); }, false, kErrorInvalidData},
        {"bzip2 bomb", [](Product& p) { Bomb(p, kpack::Method::kBzip2); }, false,
         kErrorInvalidData},
        {"parent folder", [](Product& p) { p.Add("..\\escaped.txt", Content("out")); }, true, 0},
        {"parent folder deeper",
         [](Product& p) { p.Add("sub\\..\\..\\escaped.txt", Content("out")); }, true, 0},
        {"parent folder with slashes",
         [](Product& p) { p.Add("sub/../../escaped.txt", Content("out")); }, true, 0},
        {"dots and blanks", [](Product& p) { p.Add(". .\\escaped.txt", Content("out")); }, true, 0},
        {"empty name", [](Product& p) { p.Add("", Content("none")); }, true, 0},
        {"folder without a name", [](Product& p) { p.Add("sub\\", Content("none")); }, true, 0},
        {"drive", [](Product& p) { p.Add("C:\\escaped.txt", Content("out")); }, true, 0},
        {"drive-relative", [](Product& p) { p.Add("C:escaped.txt", Content("out")); }, true, 0},
        {"leading backslash", [](Product& p) { p.Add("\\escaped.txt", Content("out")); }, true, 0},
        {"stay in setup folder climbing out",
         [](Product& p) { p.Add("..\\beside.txt", Content("out")).flags |= kStayInSetupFolder; },
         true, 0},
        {"copy from the setup folder climbing out",
         [](Product& p) { p.Add("..\\secret.txt", Content("out")).flags |= kCopyFromSetupFolder; },
         true, 0},
        {"unknown kind", [](Product& p) { p.Add("kind.txt", Content("?")).kind = 7; }, true, 0},
        {"unknown folder kind",
         [](Product& p) { p.Add("folder.txt", Content("?")).folderKind = 11; }, true, 0},
    };
    const std::string sandbox = folder_;
    const std::string install = sandbox + "install\\";
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        CreateDirectoryA(sandbox.c_str(), nullptr);
        Product product(install);
        product.Add("good.txt", Content("good"));
        c.make(product);
        fixture::RunFixture run;
        const bool loaded = run.Load(product.Package().Build());
        EXPECT_EQ(loaded, !c.refusedAtLoad);
        if (loaded) {
            g_bytesWritten = 0;
            g_engineWriteFile = CountingWrite;
            RunInstallation();
            g_engineWriteFile = WriteFile;
            EXPECT_EQ(g_engine.errorState, c.error);
            EXPECT_LE(g_bytesWritten, 4u + 27u) << "more than the entries state was written";
            EXPECT_EQ(Names(install), std::vector<std::string>{"good.txt"});
        } else {
            EXPECT_EQ(Names(install), std::vector<std::string>{});
        }
        EXPECT_EQ(Names(sandbox),
                  loaded ? std::vector<std::string>{"install"} : std::vector<std::string>{});
        DeleteFileA((install + "good.txt").c_str());
        SetCurrentDirectoryA(sandbox.c_str());  // the engine leaves it inside the folder
        RemoveDirectoryA(install.c_str());
    }
}

TEST_F(HostileEntriesTest, ARefusedPackageSaysWhichEntryAndWhy) {
    Product product(folder_, 0);  // not unattended: someone is there to be told
    product.Add("..\\escaped.txt", Content("out"));
    std::string setup = wintest::WriteSetup("hostile.exe", product.Package());
    wintest::Process p;
    ASSERT_TRUE(wintest::Start(p, setup));
    HWND box = wintest::WaitForWindow(p.id, "#32770");
    ASSERT_NE(box, nullptr) << "no message box appeared";
    const std::string text = wintest::DialogMessage(box);
    EXPECT_EQ(text.rfind("This file contains invalid data.\n\n..\\escaped.txt: ", 0), 0u) << text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(p.Wait(), static_cast<DWORD>(-1));
}

}  // namespace
