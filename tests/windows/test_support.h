// Helpers for tests that run the real installer program under Windows (Wine):
// building a setup .exe from the runtime stub and a package, starting it,
// finding its windows and waiting for its exit code.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/package_fixture.h"

namespace wintest {

// The runtime stub built next to the test program.
const kpack::Bytes& StubBytes();
std::string TestFolder();  // a fresh folder for this test program's files
// The full path of `name` in the folder of this test program, where the build
// puts the helper programs and libraries that tests use.
std::string BesideTest(const char* name);
// Removes `folder` (ending in a backslash) with everything in it, read-only
// files included.
void RemoveTree(const std::string& folder);
bool FileExists(const std::string& path);
// The whole file as text; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
// Writes stub + package to `name` in the test folder and returns its full path.
std::string WriteSetup(const std::string& name, fixture::PackageBuilder builder);

struct Process {
    HANDLE handle = nullptr;
    DWORD id = 0;
    ~Process();
    // Waits up to `ms`; returns the exit code, or STILL_ACTIVE on time-out.
    DWORD Wait(DWORD ms = 20000);
};

// Starts `exe` with the command-line tail `arguments`.
bool Start(Process& process, const std::string& exe, const std::string& arguments = "");
// Runs to the end and returns the exit code (STILL_ACTIVE if it hangs).
DWORD RunToEnd(const std::string& exe, const std::string& arguments = "");

// A top-level window of `processId` with the given class ("#32770" for a
// message box); waits up to `ms` for it to appear.
HWND WaitForWindow(DWORD processId, const char* className, DWORD ms = 15000);
std::vector<HWND> TopLevelWindows(DWORD processId, const char* className);
std::string WindowText(HWND window);
// The files Windows renames or deletes at its next start (the pending rename
// operations), upper-cased, each name followed by '|'.
std::string PendingRenames();
// Creates HKEY_CLASSES_ROOT\`key` if needed and sets its default value.
void SetClassesValue(const std::string& key, const std::string& value);
// The text of the first static control of a dialog (a message box's message).
std::string DialogMessage(HWND dialog);

}  // namespace wintest
