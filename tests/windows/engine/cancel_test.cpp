// Closing the program while an installation runs, or cancelling it: the
// installation ends as cancelled (error 15) or with the failure that came
// first, never as a success; files that wait for the end of the loop never
// reach their place, and no temp file stays behind. A cancel noticed inside a
// read is only recorded there; the step that owns the installation cleans up.
#include "tests/windows/engine/engine_fixture.h"
#include "tests/windows/engine/extension_hook_log.h"

#include <string.h>

#include "base/run_state.h"
#include "base/user_interface.h"
#include "engine/cancel_installation.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/output_file.h"
#include "engine/pre_install_checks.h"
#include "engine/run_installation.h"
#include "package/archive_stream.h"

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

// A user interface that says "cancel" at the chosen look while one file is
// being read. The reader goes on decoding what it has read before it sees
// the request, so the writes after the answer show what the reader then had.
struct CancelScript {
    const char* file;  // the destination's name that the cancel waits for
    int looksUntilCancel;
    int looksInFile = 0;
    bool answered = false;
    int writesAfterAnswer = 0;
    bool archiveClosedUnderReader = false;
    bool cleanedUpUnderReader = false;
};
CancelScript* g_cancelScript = nullptr;

bool EndsWith(const char* text, const char* tail) {
    const size_t length = strlen(text), n = strlen(tail);
    return length >= n && strcmp(text + length - n, tail) == 0;
}

bool ScriptedCancelled() {
    CancelScript& s = *g_cancelScript;
    if (!s.answered && EndsWith(g_engine.destinationPath, s.file) &&
        ++s.looksInFile >= s.looksUntilCancel)
        s.answered = true;
    return s.answered;
}

BOOL WINAPI WriteWatchingTheReader(HANDLE h, LPCVOID data, DWORD n, LPDWORD written,
                                   LPOVERLAPPED o) {
    CancelScript& s = *g_cancelScript;
    if (s.answered) {
        ++s.writesAfterAnswer;
        if (!g_archive.volume) s.archiveClosedUnderReader = true;
        if (!g_engine.installRunning) s.cleanedUpUnderReader = true;
    }
    return WriteFile(h, data, n, written, o);
}

// Bytes that zlib halves, no more: every 8 KB read decodes to more than one
// output block, so a write follows every read.
Bytes HalfCompressible(size_t n, unsigned seed) {
    Bytes bytes = RandomBytes(n, seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>('a' + (b & 15));
    return bytes;
}

TEST_F(CancelTest, ACancelDuringALongReadIsHonouredByTheStepNotInsideTheRead) {
    struct Case {
        const char* name;
        int looksUntilCancel;
    } cases[] = {
        {"at the second look inside the member", 2},
        {"midway through the member", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = folder_ + std::to_string(c.looksUntilCancel) + "\\";
        Product product(folder);
        product.Add("placed.txt", Content("in place before the cancel"));
        product.Add("component.dll", Content("waits for the end")).flags |= kSelfRegister;
        product.Add("big.bin", HalfCompressible(600000, 41));
        product.Add("after.txt", Content("never reached"));
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        CreateDirectoryA(folder_.c_str(), nullptr);  // where the hook log goes
        ExtensionHookLog hooks(folder_ + "hooks-" + std::to_string(c.looksUntilCancel) + ".log");
        ASSERT_TRUE(hooks.Attached());
        CancelScript script = {"big.bin", c.looksUntilCancel};
        g_cancelScript = &script;
        const UserInterface saved = g_userInterface;
        g_userInterface.cancelled = ScriptedCancelled;
        g_engineWriteFile = WriteWatchingTheReader;
        RunInstallation();
        g_engineWriteFile = WriteFile;
        g_userInterface = saved;
        g_cancelScript = nullptr;
        ASSERT_TRUE(script.answered) << "the reader never asked";
        EXPECT_GE(script.writesAfterAnswer, 1);
        EXPECT_FALSE(script.archiveClosedUnderReader);
        EXPECT_FALSE(script.cleanedUpUnderReader);
        EXPECT_EQ(g_engine.errorState, kErrorCancelled);
        EXPECT_TRUE(g_runState.abandoned);
        EXPECT_FALSE(g_engine.installRunning);
        EXPECT_EQ(g_archive.volume, nullptr) << "the step closes the archive";
        EXPECT_EQ(hooks.Count("4 end -1|"), 1) << "one clean-up";
        // The file already in place stays; the waiting component, the
        // half-read member and its temp file are gone.
        EXPECT_EQ(Names(folder), std::vector<std::string>{"placed.txt"});
        EXPECT_EQ(ReadBytes(folder + "placed.txt"), Content("in place before the cancel"));
        // Honouring it again, as the page loop does when the page goes,
        // changes nothing.
        AbandonInstallation();
        EXPECT_EQ(InstallStep(), 0);
        EXPECT_EQ(g_engine.errorState, kErrorCancelled);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"placed.txt"});
        EXPECT_EQ(hooks.Count("4 end"), 1);
    }
}

}  // namespace
