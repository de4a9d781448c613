// Closing the program while an installation runs: the installation ends as
// cancelled (error 15) or with the failure that came first, never as a
// success; files that wait for the end of the loop never reach their place,
// and no temp file stays behind.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/output_file.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"

using namespace enginetest;

namespace {

class CancelTest : public EngineTest {};

struct QuitCase {
    const char* name;
    int writesUntilQuit;  // writes before the quit arrives
};

TEST_F(CancelTest, AQuitDuringAnUnattendedInstallationEndsItAsCancelled) {
    const QuitCase cases[] = {
        {"inside the first read of the file", 0},
        {"later inside the file", 3},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Product product(folder_);
        product.Add("component.dll", Content("registered at the end")).flags |= kSelfRegister;
        product.Add("big.bin", RandomBytes(400000, 31));
        product.Add("after.txt", Content("never reached"));
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        CreateDirectoryA(folder_.c_str(), nullptr);
        fixture::WriteFile(folder_ + "component.dll", Content("old component"));
        // The first file's write is the component's; the count starts after it.
        QuitAfterWrites(c.writesUntilQuit + 1);
        RunInstallation();
        g_engineWriteFile = WriteFile;
        EXPECT_EQ(g_engine.errorState, kErrorCancelled);
        EXPECT_FALSE(g_engine.installRunning);
        EXPECT_TRUE(g_runState.abandoned);
        EXPECT_EQ(ReadBytes(folder_ + "component.dll"), Content("old component"));
        EXPECT_FALSE(Exists(folder_ + "after.txt"));
        EXPECT_EQ(Names(folder_), std::vector<std::string>{"component.dll"});
        // The quit was taken by the installation: nothing is left to leak
        // into the next test.
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        DeleteFileA((folder_ + "component.dll").c_str());
    }
}

TEST_F(CancelTest, CancellingDeletesWaitingFilesAndStopsTheReader) {
    Product product(folder_);
    product.Add("shared.dll", Content("waits in its temp file")).flags |= kSelfRegister;
    product.Add("next.txt", Content("next"));
    Load(product);
    ASSERT_TRUE(BeginInstallation());
    ASSERT_EQ(InstallStep(), 1);
    ASSERT_EQ(Names(folder_).size(), 1u);  // the component's temp file
    CancelInstallation();
    EXPECT_FALSE(g_engine.installRunning);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{});
    // The archive is closed: a step that still runs cannot read, and reports
    // no error of its own.
    EXPECT_EQ(InstallStep(), 0);
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Names(folder_), std::vector<std::string>{});
}

}  // namespace
