// Shared pieces of the package-model tests: a fresh run state per test, the
// folders of the machine as the system reports them, a stand-in shell whose
// special folders a test chooses, and scratch folders and registry keys that
// are removed again.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "integration/extension_hooks.h"
#include "integration/path_variables.h"
#include "tests/support/run_fixture.h"

namespace model {

std::string WindowsFolder();
std::string SystemFolder();
std::string TempFolder();                // without its trailing backslash
std::string RealShellFolder(int csidl);  // "" when the shell has none

// Expands `text` with a large buffer.
std::string Expand(const std::string& text);

// Replaces the shell for the special-folder lookups while it lives: only the
// folders in `folders` exist.
struct FakeShell {
    explicit FakeShell(std::map<int, std::string> folders);
    ~FakeShell();
};

// A folder created under the temp folder for one test, removed with all it
// holds when the object goes.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    std::string path;  // no trailing backslash
    // Creates `relative` (with its parents) below path; returns the full path.
    std::string Make(const std::string& relative) const;
    // Creates an empty file `relative` below path; returns the full path.
    std::string File(const std::string& relative) const;
};

// A registry key under HKEY_CURRENT_USER\Software\KestrelTests, deleted with
// its subkeys when the object goes.
struct ScratchKey {
    ScratchKey();
    ~ScratchKey();
    std::string path;  // relative to HKEY_CURRENT_USER
    HKEY key = nullptr;
    void SetString(const std::string& subkey, const char* name, const std::string& value,
                   DWORD type = REG_SZ) const;
};

// Points HKEY_LOCAL_MACHINE of this process at a scratch key while it lives, so
// that the system's version key holds exactly what a test puts there.
struct MachineKeyOverride {
    MachineKeyOverride();
    ~MachineKeyOverride();
    bool active = false;
    ScratchKey scratch;
    void SetVersionValue(const char* name, const std::string& value, DWORD type = REG_SZ) const;
};

// Every test starts from a fresh run state and the real shell.
class ModelTest : public ::testing::Test {
  protected:
    void TearDown() override;
    fixture::RunFixture run;
};

}  // namespace model
