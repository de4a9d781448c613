// Services that act beyond the running process: replacement and deletion at
// the next restart on the 9x family (WININIT.INI), and unique temp files.
#include "tests/windows/engine/engine_fixture.h"

#include "base/run_state.h"
#include "engine/temp_files.h"
#include "system/restart_operations.h"

using namespace enginetest;

namespace {

// Each test runs with the engine fixture's folder_ and globals; the restart test also saves and
// restores the system's WININIT.INI around its own writes.
class RestartServicesTest : public EngineTest {};

// WININIT.INI is read from the Windows folder, where the 9x path of ScheduleAtRestart is expected
// to write its entries.
std::string WininitPath() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return std::string(windows) + "\\WININIT.INI";
}

// The expected entries are compared in short-name form, since each file name here has spaces or is
// longer than eight characters and is written to WININIT.INI as its short name.
std::string ShortName(const std::string& path) {
    char s[MAX_PATH];
    GetShortPathNameA(path.c_str(), s, sizeof s);
    return s;
}

TEST_F(RestartServicesTest, The9xFamilyListsRenamesAndDeletionsInWininit) {
    const std::string wininit = WininitPath();
    // The file's earlier content is kept so it can be put back, and it is deleted so that
    // everything read afterwards comes from this test's three calls.
    const Bytes before = ReadBytes(wininit);
    DeleteFileA(wininit.c_str());
    CreateDirectoryA(folder_.c_str(), nullptr);
    const std::string destination = folder_ + "long destination name.txt";
    const std::string source = folder_ + "long source name.$$A";
    const std::string gone1 = folder_ + "first leftover.tmp";
    const std::string gone2 = folder_ + "second leftover.tmp";
    for (const std::string& f : {destination, source, gone1, gone2})
        fixture::WriteFile(f, Content("x"));
    // Read-only on purpose: the last expectation checks that scheduling a replacement clears this
    // attribute.
    SetFileAttributesA(destination.c_str(), FILE_ATTRIBUTE_READONLY);

    // With isNt false the 9x branch is taken; the flag is set back at once so that the rest of the
    // run sees the NT path again.
    g_runState.isNt = false;
    EXPECT_TRUE(ScheduleAtRestart(destination.c_str(), source.c_str()));
    // A null destination asks for deletion; two are scheduled to show that the second does not
    // overwrite the first.
    EXPECT_TRUE(ScheduleAtRestart(nullptr, gone1.c_str()));
    EXPECT_TRUE(ScheduleAtRestart(nullptr, gone2.c_str()));
    g_runState.isNt = true;

    Bytes written = ReadBytes(wininit);
    std::string text(written.begin(), written.end());
    // The file is restored before any check. When no earlier content was read, the file is simply
    // removed again.
    if (before.empty())
        DeleteFileA(wininit.c_str());
    else
        fixture::WriteFile(wininit, before);

    EXPECT_NE(text.find("[Rename]"), std::string::npos) << text;
    EXPECT_NE(text.find(ShortName(destination) + "=" + ShortName(source)), std::string::npos)
        << text;
    // Both deletions stay listed, each under the name NUL.
    EXPECT_NE(text.find("NUL=" + ShortName(gone1)), std::string::npos) << text;
    EXPECT_NE(text.find("NUL=" + ShortName(gone2)), std::string::npos) << text;
    EXPECT_EQ(text.find("xyz="), std::string::npos) << text;
    // The destination was made writable so that it can be replaced.
    EXPECT_FALSE(GetFileAttributesA(destination.c_str()) & FILE_ATTRIBUTE_READONLY);
}

// Numbers 1 to 3 are taken beforehand, so the first free one is 4. The files already there must
// come through with their content unchanged.
TEST_F(RestartServicesTest, TempFilesTakeTheFirstFreeNumber) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string pattern =
        "kestrel-engine-" + std::to_string(GetCurrentProcessId()) + "-%d.tmp";
    // Builds the full temp path for number i in the same way CreateTempFile is expected to build
    // it, e.g. i = 4 gives "<temp>kestrel-engine-<pid>-4.tmp".
    auto name = [&](int i) {
        char n[MAX_PATH];
        wsprintfA(n, pattern.c_str(), i);
        return std::string(temp) + n;
    };
    for (int i = 1; i <= 3; ++i) fixture::WriteFile(name(i), Content("taken"));
    char buffer[260];
    HANDLE h = CreateTempFile(buffer, pattern.c_str());
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(std::string(buffer), name(4));
    for (int i = 1; i <= 4; ++i) {
        // Files 1 to 3 still hold "taken", so no taken number was opened for writing. All four
        // files are deleted afterwards.
        if (i < 4) EXPECT_EQ(ReadBytes(name(i)), Content("taken"));
        DeleteFileA(name(i).c_str());
    }
}

}  // namespace
