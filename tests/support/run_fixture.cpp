/*
 * Prepares the process-wide runtime state for direct calls. The constructor resets g_package,
 * g_archive, g_runState and g_engine and allocates their path buffers. Load writes bytes to a temp
 * file and then calls LoadFile, which copies the path into packagePath and runs LoadSetupPackage.
 * The destructor releases the package, frees the buffers, resets the state and removes the file.
 * Because all of this state is global, two fixtures alive at once would reset and free the same
 * state.
 */
#include "tests/support/run_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "package/archive_stream.h"
#include "package/decompress_frame.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "tests/support/package_fixture.h"

#ifdef _WIN32
#include <windows.h>

#include "engine/default_folder.h"
#include "wizard/wizard_interface.h"
#else
#include <unistd.h>
#endif

namespace fixture {

std::string TempFileName(const std::string& stem) {
    // The counter keeps names apart within a process and the pid keeps them apart across
    // processes, e.g. kestrel-package-1234-0.bin.
    static std::atomic<int> counter{0};
#ifdef _WIN32
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    unsigned long pid = GetCurrentProcessId();
#else
    const char* env = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string dir = std::string(env && *env ? env : "/tmp") + "/";
    unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    return std::string(dir) + "kestrel-" + stem + "-" + std::to_string(pid) + "-" +
           std::to_string(counter++) + ".bin";
}

RunFixture::RunFixture() {
#ifdef _WIN32
    g_userInterface = kWizardInterface;  // the real message boxes and pump
#endif
    g_package = SetupPackage{};
    g_archive = ArchiveStream{};
    g_runState = RunState{};
    g_engine = EngineState{};
    RunState& run = g_runState;
    // Each buffer comes from AllocateBlock and is returned with FreeBlock in the destructor.
    run.packagePath = static_cast<char*>(AllocateBlock(kPathCapacity));
    run.volumePath = static_cast<char*>(AllocateBlock(kPathCapacity));
    run.installFolder = static_cast<char*>(AllocateBlock(kPathCapacity));
    run.currentVariant = -1;
    run.launchChecked = true;
    run.osMask = kOsMaskWindowsXp;
    run.isNt = true;
    run.screenWidth = 1024;
    run.screenHeight = 768;
    g_engine.destinationPath = static_cast<char*>(AllocateBlock(kDestinationCapacity));
    g_engine.tempPath = static_cast<char*>(AllocateBlock(kPathCapacity));
    g_engine.errorDetail = static_cast<char*>(AllocateBlock(kPathCapacity));
    g_engine.uninstallerPath = static_cast<char*>(AllocateBlock(kPathCapacity));
    LastDecompressionError = 0;
}

RunFixture::~RunFixture() {
    // The package is released before the buffers it may use are freed and the state is reset.
    ReleasePackage();
    FreeBlock(g_runState.packagePath);
    FreeBlock(g_runState.volumePath);
    FreeBlock(g_runState.installFolder);
    FreeBlock(g_engine.destinationPath);
    FreeBlock(g_engine.tempPath);
    FreeBlock(g_engine.errorDetail);
    FreeBlock(g_engine.uninstallerPath);
    g_runState = RunState{};
    g_engine = EngineState{};
    // Removes whatever file `path` last named, including a file passed to LoadFile.
    if (!path.empty()) remove(path.c_str());
}

bool RunFixture::Load(const kpack::Bytes& bytes) {
    // Repeated Loads reuse one temp name and overwrite the file.
    if (path.empty()) path = TempFileName("package");
    WriteFile(path, bytes);
    return LoadFile(path);
}

bool RunFixture::LoadFile(const std::string& file) {
    path = file;
    // Copies at most kPathCapacity - 1 characters into the buffer.
    strncpy(g_runState.packagePath, path.c_str(), kPathCapacity - 1);
    if (!LoadSetupPackage()) return false;
#ifdef _WIN32
    ComputeDefaultFolders();  // as the start-up does after loading
#endif
    return true;
}

}  // namespace fixture
