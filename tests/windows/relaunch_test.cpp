// The temp copy of the installer: what it holds, how it is started from
// removable media and how it is registered to run after the next restart.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/package_loader.h"
#include "package/record_layout.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "shell/command_line.h"
#include "shell/relaunch_copy.h"
#include "system/run_once.h"
#include "tests/support/run_fixture.h"
#include "tests/windows/test_support.h"

using fixture::PackageBuilder;
using kpack::Bytes;
using namespace wintest;

namespace {

const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const int kRunOnceNames = 100;  // VellLaunch000 to VellLaunch099

std::string RunOnceName(int n) {
    char name[24];
    wsprintfA(name, "VellLaunch%3.3d", n);
    return name;
}

std::string RunOnceValue(const std::string& name) {
    HKEY key;
    std::string value;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    char data[1024] = "";
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
        ERROR_SUCCESS) {
        data[size] = 0;
        value = data;
    }
    RegCloseKey(key);
    return value;
}

void SetRunOnceValue(const std::string& name, const char* value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   lstrlenA(value) + 1);
    RegCloseKey(key);
}

void DeleteRunOnceValue(const std::string& name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

Bytes ReadBytes(const std::string& path) {
    Bytes bytes;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    CloseHandle(h);
    return bytes;
}

Bytes Slice(const Bytes& bytes, size_t begin, size_t end) {
    return Bytes(bytes.begin() + begin, bytes.begin() + end);
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The relaunch copies in the temp folder: one that failed must not stay.
int CopiesInTemp() {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(temp) + "_inst*.exe").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return n;
}

// Waits until a started copy has ended and its file could be removed.
bool RemoveWhenEnded(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
        if (DeleteFileA(path.c_str())) return true;
        Sleep(50);
    }
    return false;
}

// Ways to start the copy, standing in for WinExec.
std::string g_started;  // the command line of the last start
bool RecordAndStart(const char* commandLine, int showCommand) {
    g_started = commandLine;
    return WinExec(commandLine, static_cast<UINT>(showCommand)) > 31;
}
bool RecordOnly(const char* commandLine, int) {
    g_started = commandLine;
    return true;
}
bool FailToStart(const char* commandLine, int) {
    g_started = commandLine;
    return false;
}

// For the test's length, the temp folder has a blank in its name, as it has
// on Windows under "Documents and Settings".
struct TempFolderWithBlank {
    std::string folder = TestFolder() + "temp with blank\\";
    std::string saved[2] = {Variable("TMP"), Variable("TEMP")};
    TempFolderWithBlank() {
        CreateDirectoryA(folder.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
        char now[MAX_PATH] = "";
        GetTempPathA(sizeof now, now);
        EXPECT_EQ(std::string(now), folder);
    }
    ~TempFolderWithBlank() {
        SetEnvironmentVariableA("TMP", saved[0].empty() ? nullptr : saved[0].c_str());
        SetEnvironmentVariableA("TEMP", saved[1].empty() ? nullptr : saved[1].c_str());
    }
    static std::string Variable(const char* name) {
        char value[MAX_PATH] = "";
        GetEnvironmentVariableA(name, value, sizeof value);
        return value;
    }
};

// An installer file with an archive, loaded in-process as the running one.
struct LoadedInstaller {
    fixture::RunFixture run;
    PackageBuilder builder = fixture::MinimalPackage(kUnattended);
    std::string path;
    explicit LoadedInstaller(const std::string& name) {
        builder.archive = Bytes(3000, 0x61);
        path = WriteSetup(name, builder);
        builder.stub = StubBytes();
        builder.markerOffset = static_cast<uint32_t>(builder.stub.size());
        lstrcpynA(g_runState.packagePath, path.c_str(), kPathCapacity);
        EXPECT_TRUE(LoadSetupPackage());
        SelectVariant(0);
    }
};

// The running program is the test program here, so the tests name the
// installer that plays it.
TEST(Relaunch, TheCopyForAfterTheRestartHoldsNoArchiveAndIsRegisteredOnce) {
    // Names already taken by someone else are passed over.
    SetRunOnceValue("VellLaunch000", "someone else");
    SetRunOnceValue("VellLaunch001", "someone else too");
    TempFolderWithBlank temp;
    LoadedInstaller installer("relaunch-restart.exe");
    g_runState.launchChecked = false;

    ASSERT_TRUE(RelaunchCopy(installer.path.c_str(), SW_HIDE, true, FailToStart));
    std::string copy = g_engine.tempPath;
    EXPECT_EQ(copy.find(temp.folder + "_inst"), 0u);
    // The path is quoted: the temp folder has a blank.
    EXPECT_EQ(RunOnceValue("VellLaunch002"), "\"" + copy + "\" /B1 /DEL /N");
    EXPECT_EQ(ReadBytes(copy),
              Slice(ReadBytes(installer.path), 0, installer.builder.ArchiveLengthOffset() + 4));

    // The copy is a complete installer in continuation mode, and only there.
    EXPECT_EQ(RunToEnd(copy, "/B1 /N"), 0u);
    EXPECT_EQ(RunToEnd(copy), static_cast<DWORD>(-1));

    // A second registration of the same run takes the next name.
    g_runState.launchChecked = true;
    ASSERT_TRUE(RelaunchCopy(installer.path.c_str(), SW_HIDE, true, FailToStart));
    std::string second = g_engine.tempPath;
    EXPECT_NE(second, copy) << "each copy gets a name of its own";
    EXPECT_EQ(RunOnceValue("VellLaunch003"), "\"" + second + "\" /B1 /DEL");

    for (int n = 0; n <= 3; ++n) DeleteRunOnceValue(RunOnceName(n));
    DeleteFileA(copy.c_str());
    DeleteFileA(second.c_str());
}

TEST(Relaunch, TheCopyFromRemovableMediaIsStartedWithThePackageNamed) {
    TempFolderWithBlank temp;
    LoadedInstaller installer("relaunch-media.exe");
    // Without an archive length known from the load, the copy is found by
    // walking the chunks of the file.
    g_archive.archiveBase = 0;
    ASSERT_TRUE(RelaunchCopy(installer.path.c_str(), SW_HIDE, false, RecordAndStart));
    std::string copy = g_engine.tempPath;
    EXPECT_EQ(g_started, "\"" + copy + "\" /S\"" + installer.path + "\" /DEL");
    // The started copy reads the original through /S and runs to its end;
    // then its file can be removed.
    EXPECT_TRUE(RemoveWhenEnded(copy)) << "the copy did not finish";
    // It read its whole command line, /DEL included.
    EXPECT_NE(PendingRenames().find(Upper(copy)), std::string::npos)
        << "the copy did not schedule its own deletion";
}

// What the copy holds, for a program that is a bare stub or carries a package
// of its own, and a package that lies in the program or in a file of its own.
TEST(Relaunch, TheCopyIsTheProgramFollowedByThePackageItLoads) {
    fixture::RunFixture run;
    const std::string folder = TestFolder();
    const PackageBuilder separate = fixture::MinimalPackage(kUnattended);
    const std::string packagePath = folder + "separate-package.bin";
    const Bytes package = separate.Build();
    fixture::WriteFile(packagePath, package);
    const Bytes chunks = Slice(package, separate.markerOffset, separate.ArchiveLengthOffset() + 4);

    PackageBuilder ownBuilder = fixture::MinimalPackage(kUnattended);
    ownBuilder.Variant(fixture::MinimalVariant("Own Product"));
    ownBuilder.archive = Bytes(2000, 0x62);
    const std::string withPackage = WriteSetup("program-with-package.exe", ownBuilder);
    const Bytes own = ReadBytes(withPackage);
    ownBuilder.stub = StubBytes();
    const size_t ownArchiveStart = ownBuilder.ArchiveLengthOffset() + 4;

    const std::string bare = folder + "bare-program.exe";
    fixture::WriteFile(bare, StubBytes());
    // Programs of any length, without a marker in them.
    auto filler = [&](const char* name, size_t length) {
        std::string path = folder + name;
        fixture::WriteFile(path, Bytes(length, 0x90));
        return path;
    };
    const uint32_t lastMarkerOffset = kMarkerSearchStart + kMarkerSearchLength - kMarkerLength;
    const std::string shortProgram = filler("short-program.bin", 100);
    const std::string longestProgram = filler("longest-program.bin", lastMarkerOffset);
    const std::string tooLong = filler("too-long-program.bin", lastMarkerOffset + 1);

    struct Case {
        const char* name;
        std::string program;
        bool afterRestart;
        Bytes expected;  // empty: no copy may be made
        bool runnable;   // the copy is a real installer that can be run
    } cases[] = {
        {"bare program, from removable media", bare, false, StubBytes(), true},
        {"bare program, after the restart", bare, true, Join(StubBytes(), chunks), true},
        {"program with a package, from removable media", withPackage, false,
         Slice(own, 0, ownArchiveStart), true},
        {"program with a package, after the restart: the named package's chunks", withPackage, true,
         Join(StubBytes(), chunks), true},
        {"short program: the marker goes where the loader starts looking", shortProgram, true,
         Join(Join(Bytes(100, 0x90), Bytes(kMarkerFirstOffset - 100, 0)), chunks), false},
        {"program that ends where the last marker can lie", longestProgram, true,
         Join(Bytes(lastMarkerOffset, 0x90), chunks), false},
        {"program too long for the marker to be found", tooLong, true, Bytes(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lstrcpyA(g_runState.packagePath, packagePath.c_str());
        g_runState.currentVariant = 0;
        const bool made = RelaunchCopy(c.program.c_str(), SW_HIDE, c.afterRestart, RecordOnly);
        const std::string copy = g_engine.tempPath;
        if (c.expected.empty()) {
            EXPECT_FALSE(made);
            EXPECT_FALSE(Exists(copy)) << "an unused copy was left behind";
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(ReadBytes(copy), c.expected);
        if (c.afterRestart) {
            for (int n = 0; n < kRunOnceNames; ++n)
                if (RunOnceValue(RunOnceName(n)).find(copy) != std::string::npos)
                    DeleteRunOnceValue(RunOnceName(n));
            // The copy loads its own file, which ends right after the package.
            g_runState.continuation = 1;
            lstrcpyA(g_runState.packagePath, copy.c_str());
            EXPECT_TRUE(LoadSetupPackage()) << "the copy is no complete package";
            ReleasePackage();
            g_runState.continuation = 0;
            if (c.runnable) EXPECT_EQ(RunToEnd(copy, "/B1 /N"), 0u);
        } else if (c.runnable) {
            EXPECT_EQ(RunToEnd(copy, "/S\"" + packagePath + "\""), 0u);
        }
        DeleteFileA(copy.c_str());
    }
}

TEST(Relaunch, TheStartedCopyKeepsTheSwitchesOfThisRun) {
    TempFolderWithBlank temp;
    LoadedInstaller installer("relaunch-switches.exe");
    struct Switches {
        bool forceWizard, continueOnDataError, registerKeptFiles, launchChecked, checkInstalled;
    } cases[] = {
        {false, false, false, true, false},   // none given
        {true, false, false, true, false},    // /V
        {false, true, false, true, false},    // /R, which counts only before a blank or the end
        {false, false, true, true, false},    // /F
        {false, false, false, false, false},  // /N
        {false, false, false, true, true},    // /A
        {true, true, true, false, true},      // all of them
    };
    for (const Switches& s : cases) {
        SCOPED_TRACE(testing::Message() << "V" << s.forceWizard << " R" << s.continueOnDataError
                                        << " F" << s.registerKeptFiles << " N" << !s.launchChecked
                                        << " A" << s.checkInstalled);
        RunState& run = g_runState;
        run.forceWizard = s.forceWizard;
        run.continueOnDataError = s.continueOnDataError;
        run.registerKeptFiles = s.registerKeptFiles;
        run.launchChecked = s.launchChecked;
        run.checkInstalled = s.checkInstalled;
        ASSERT_TRUE(RelaunchCopy(installer.path.c_str(), SW_HIDE, false, RecordOnly));
        const std::string copy = g_engine.tempPath;
        DeleteFileA(copy.c_str());

        // The copy's path is quoted, and the copy reads its command line tail
        // as this run read its own.
        EXPECT_EQ(g_started.find("\"" + copy + "\" "), 0u);
        const size_t pathEnd = g_started.find(copy) + copy.size();
        ASSERT_LE(pathEnd, g_started.size()) << g_started;
        const std::string tail =
            g_started.substr(g_started[pathEnd] == '"' ? pathEnd + 1 : pathEnd);
        char path[kPathCapacity] = "";
        RunState seen = {};
        seen.packagePath = path;
        seen.launchChecked = true;
        ParseCommandLine(tail.c_str(), &seen);
        EXPECT_EQ(std::string(path), installer.path);
        EXPECT_TRUE(seen.deleteSelf);
        EXPECT_EQ(seen.forceWizard, s.forceWizard);
        EXPECT_EQ(seen.continueOnDataError, s.continueOnDataError);
        EXPECT_EQ(seen.registerKeptFiles, s.registerKeptFiles);
        EXPECT_EQ(seen.launchChecked, s.launchChecked);
        EXPECT_EQ(seen.checkInstalled, s.checkInstalled);
        EXPECT_EQ(seen.continuation, 0);
    }

    // An administrator's quiet, folder and log switches reach the copy whole,
    // blanks and all, and the copy adds to the same log.
    RunState& run = g_runState;
    run.quiet = true;
    lstrcpyA(run.folderSwitch, "C:\\Program Files\\Osprey - Studio");
    lstrcpyA(run.logPath, "C:\\My Logs\\setup.log");
    ASSERT_TRUE(RelaunchCopy(installer.path.c_str(), SW_HIDE, false, RecordOnly));
    DeleteFileA(g_engine.tempPath);
    run.quiet = false;
    run.folderSwitch[0] = run.logPath[0] = 0;
    const size_t tail = g_started.find(" /S");
    ASSERT_NE(tail, std::string::npos) << g_started;
    char path[kPathCapacity] = "";
    RunState seen = {};
    seen.packagePath = path;
    ParseCommandLine(g_started.c_str() + tail, &seen);
    EXPECT_TRUE(seen.quiet) << g_started;
    EXPECT_STREQ(seen.folderSwitch, "C:\\Program Files\\Osprey - Studio") << g_started;
    EXPECT_STREQ(seen.logPath, "C:\\My Logs\\setup.log") << g_started;
    EXPECT_TRUE(seen.deleteSelf);
}

TEST(Relaunch, NothingIsLeftWhenThePackageCannotBeRead) {
    LoadedInstaller installer("relaunch-missing.exe");
    lstrcpyA(g_runState.packagePath, (TestFolder() + "no-such-installer.exe").c_str());
    const int before = CopiesInTemp();
    EXPECT_FALSE(RelaunchFromTemp(SW_HIDE, false));
    EXPECT_EQ(CopiesInTemp(), before);
}

// The installer then goes on from the medium itself, so a copy that did not
// start must neither count as success nor stay behind.
TEST(Relaunch, NothingIsLeftWhenTheCopyCannotBeStarted) {
    LoadedInstaller installer("relaunch-no-start.exe");
    const int before = CopiesInTemp();
    EXPECT_FALSE(RelaunchCopy(installer.path.c_str(), SW_HIDE, false, FailToStart));
    EXPECT_NE(g_started, "") << "the start was not tried";
    EXPECT_EQ(CopiesInTemp(), before);
}

// Takes every free RunOnce name with a value of its own.
const char kSomeoneElse[] = "someone else";
void TakeFreeRunOnceNames() {
    for (int n = 0; n < kRunOnceNames; ++n)
        if (RunOnceValue(RunOnceName(n)).empty()) SetRunOnceValue(RunOnceName(n), kSomeoneElse);
}

// The RunOnce names are counted process-wide, so using them up runs in a
// process of its own. The count itself is used up there first (registering
// until no name is left), so that no value removed by someone else in the
// meantime can make the registration succeed after all.
TEST(RelaunchDeathTest, NothingIsLeftWhenTheRestartRegistrationFails) {
    TakeFreeRunOnceNames();
    EXPECT_EXIT(
        {
            bool cleanEnd;
            {
                LoadedInstaller installer("relaunch-no-names.exe");
                TakeFreeRunOnceNames();
                while (RegisterRunOnce(HKEY_LOCAL_MACHINE, kSomeoneElse)) {}
                const int before = CopiesInTemp();
                bool made = RelaunchCopy(installer.path.c_str(), SW_HIDE, true, FailToStart);
                cleanEnd = !made && CopiesInTemp() == before;
                DeleteFileA(installer.path.c_str());
            }
            RemoveDirectoryA(TestFolder().c_str());  // exit() skips the usual clean-up
            exit(cleanEnd ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    for (int n = 0; n < kRunOnceNames; ++n)
        if (RunOnceValue(RunOnceName(n)) == kSomeoneElse) DeleteRunOnceValue(RunOnceName(n));
}

}  // namespace
