// The temp copy of the installer: what it holds, how it is started from
// removable media and how it is registered to run after the next restart.
#include <gtest/gtest.h>

#include <string>

#include "engine/archive_reader.h"
#include "engine/engine_state.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "shell/relaunch.h"
#include "shell/run_state.h"
#include "tests/support/run_fixture.h"
#include "tests/windows/test_support.h"

using fixture::PackageBuilder;
using kpack::Bytes;
using namespace wintest;

namespace {

const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::string RunOnceValue(const char* name) {
    HKEY key;
    std::string value;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    char data[1024] = "";
    DWORD size = sizeof data - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        data[size] = 0;
        value = data;
    }
    RegCloseKey(key);
    return value;
}

void SetRunOnceValue(const char* name, const char* value) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
    RegCloseKey(key);
}

void DeleteRunOnceValue(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

DWORD FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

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

TEST(Relaunch, TheCopyForAfterTheRestartHoldsNoArchiveAndIsRegisteredOnce) {
    // Names already taken by someone else are passed over.
    SetRunOnceValue("VellLaunch000", "someone else");
    SetRunOnceValue("VellLaunch001", "someone else too");
    LoadedInstaller installer("relaunch-restart.exe");
    g_runState.launchChecked = false;

    ASSERT_TRUE(RelaunchFromTemp(SW_HIDE, true));
    std::string copy = g_engine.tempPath;
    EXPECT_NE(copy.find("_inst"), std::string::npos);
    EXPECT_EQ(RunOnceValue("VellLaunch002"), copy + " /B1 /DEL /N");
    EXPECT_EQ(FileSize(copy), installer.builder.ArchiveLengthOffset() + 4);

    // The copy is a complete installer in continuation mode, and only there.
    EXPECT_EQ(RunToEnd(copy, "/B1 /N"), 0u);
    EXPECT_EQ(RunToEnd(copy), static_cast<DWORD>(-1));

    // A second registration of the same run takes the next name.
    g_runState.launchChecked = true;
    ASSERT_TRUE(RelaunchFromTemp(SW_HIDE, true));
    std::string second = g_engine.tempPath;
    EXPECT_NE(second, copy) << "each copy gets a name of its own";
    EXPECT_EQ(RunOnceValue("VellLaunch003"), second + " /B1 /DEL");

    for (const char* name : {"VellLaunch000", "VellLaunch001", "VellLaunch002", "VellLaunch003"})
        DeleteRunOnceValue(name);
    DeleteFileA(copy.c_str());
    DeleteFileA(second.c_str());
}

TEST(Relaunch, TheCopyFromRemovableMediaIsStartedWithThePackageNamed) {
    LoadedInstaller installer("relaunch-media.exe");
    // Without an archive length known from the load, the copy is found by
    // walking the chunks of the file.
    g_archive.archiveBase = 0;
    ASSERT_TRUE(RelaunchFromTemp(SW_HIDE, false));
    std::string copy = g_engine.tempPath;
    EXPECT_EQ(FileSize(copy), installer.builder.ArchiveLengthOffset() + 4);
    // The started copy reads the original through /S and runs to its end;
    // then its file can be removed.
    bool removed = false;
    for (int i = 0; i < 200 && !removed; ++i) {
        removed = DeleteFileA(copy.c_str()) != 0;
        if (!removed) Sleep(50);
    }
    EXPECT_TRUE(removed) << "the copy did not finish";
}

TEST(Relaunch, NothingIsLeftWhenThePackageCannotBeRead) {
    LoadedInstaller installer("relaunch-missing.exe");
    lstrcpyA(g_runState.packagePath, (TestFolder() + "no-such-installer.exe").c_str());
    EXPECT_FALSE(RelaunchFromTemp(SW_HIDE, false));
    EXPECT_EQ(GetFileAttributesA(g_engine.tempPath), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
