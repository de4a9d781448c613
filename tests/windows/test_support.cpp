/*
 * Helpers behind the Windows tests: they find the built stub beside the test program, write setup
 * files into a per-process temp folder, start programs, wait for their exit codes and find their
 * visible top-level windows by class. TestFolder creates that folder on its first call and keeps
 * its name in a function-local static, which a global test environment reads to remove the folder
 * after all tests. Process holds one process handle, closed by its destructor, and WaitForWindow
 * polls TopLevelWindows until a match appears or time runs out.
 */
#include "tests/windows/test_support.h"

#include <ctype.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wintest {

namespace {
// Keeps the trailing backslash; with no backslash, npos + 1 wraps to 0 and the result is empty.
std::string ModuleFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// Reads in 64 KiB pieces until fread returns 0, which a read error also ends; only a failed open
// throws.
kpack::Bytes ReadAll(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    kpack::Bytes bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(f);
    return bytes;
}
// Shared by TestFolder and the cleanup environment; stays empty until TestFolder first runs.
std::string& TestFolderName() {
    static std::string folder;
    return folder;
}

// Each test program removes the files it wrote once its tests are done.
class TestFolderCleanup : public ::testing::Environment {
  public:
    // Nothing is removed when no test ever asked for the folder.
    void TearDown() override {
        if (!TestFolderName().empty()) RemoveTree(TestFolderName());
    }
};
// Registered during static initialisation, so gtest owns the environment and runs its TearDown
// after every test is done.
const auto* const kCleanup = ::testing::AddGlobalTestEnvironment(new TestFolderCleanup);

}  // namespace

// `folder` must end in a backslash, because "*" and each name are appended directly; subfolders
// recurse with one added. Attributes are reset so read-only files can be deleted, and the folder
// is removed last, once emptied. Failures are ignored.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path + "\\");
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Read on the first call and kept for the program's life; a missing stub makes that first call
// throw.
const kpack::Bytes& StubBytes() {
    static const kpack::Bytes stub = ReadAll(ModuleFolder() + KESTREL_SETUP_EXE);
    return stub;
}

std::string BesideTest(const char* name) { return ModuleFolder() + name; }

// Gives e.g. "<temp>kestrel-tests-1234\", the process id keeping concurrent test programs apart; a
// CreateDirectoryA failure is ignored.
std::string TestFolder() {
    std::string& folder = TestFolderName();
    if (folder.empty()) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "kestrel-tests-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        folder += "\\";
    }
    return folder;
}

// The marker offset is raised to at least the stub's size so package data never starts inside the
// stub; a larger offset the caller set is kept. The builder is taken by value, so the caller's
// copy stays unchanged.
std::string WriteSetup(const std::string& name, fixture::PackageBuilder builder) {
    builder.stub = StubBytes();
    if (builder.markerOffset < builder.stub.size())
        builder.markerOffset = static_cast<uint32_t>(builder.stub.size());
    std::string path = TestFolder() + name;
    fixture::WriteFile(path, builder.Build());
    return path;
}

// A process still running when its object goes is terminated with code 1.
Process::~Process() {
    if (handle) {
        if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT) TerminateProcess(handle, 1);
        CloseHandle(handle);
    }
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Any wait result other than signalled, time-out or failure alike, reports STILL_ACTIVE.
DWORD Process::Wait(DWORD ms) {
    if (WaitForSingleObject(handle, ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(handle, &code);
    return code;
}

// The quoted program path is the first token, so a path with blanks stays one argument;
// CreateProcessA needs a writable command line, hence the vector copy.
bool Start(Process& process, const std::string& exe, const std::string& arguments) {
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    if (!CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return false;
    // Only the process handle is kept; the thread handle is not needed.
    CloseHandle(pi.hThread);
    process.handle = pi.hProcess;
    process.id = pi.dwProcessId;
    return true;
}

// When the start fails it records a non-fatal failure with the system error and still returns a
// code, so the caller's comparison fails too.
DWORD RunToEnd(const std::string& exe, const std::string& arguments) {
    Process p;
    if (!Start(p, exe, arguments)) {
        ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
        return 0xDEADBEEF;
    }
    return p.Wait();
}

namespace {
// Carries the filter in and the matches out through EnumWindows' LPARAM.
struct WindowSearch {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

// A named CALLBACK, not a lambda: on i686 the enumeration calls it with stdcall.
BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // A class name longer than 63 characters is cut and never matches.
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    // Only a shown window counts: its texts are set by then.
    if (pid == s->pid && lstrcmpA(cls, s->cls) == 0 && IsWindowVisible(w)) s->found.push_back(w);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, const char* className) {
    WindowSearch search{processId, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Looks every 50 ms: with the default 15000 ms that is 301 looks, returning the first match of the
// first look that finds one.
HWND WaitForWindow(DWORD processId, const char* className, DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 50) {
        std::vector<HWND> found = TopLevelWindows(processId, className);
        if (!found.empty()) return found.front();
        Sleep(50);
    }
    return nullptr;
}

std::string WindowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string DialogMessage(HWND dialog) {
    // A message box keeps its text in the static control with id 0xFFFF.
    HWND text = GetDlgItem(dialog, 0xFFFF);
    return text ? WindowText(text) : std::string();
}

void SetClassesValue(const std::string& key, const std::string& value) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS)
        << key;
    // The size counts the terminating zero of the REG_SZ text.
    EXPECT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS)
        << key;
    RegCloseKey(k);
}

std::string PendingRenames() {
    HKEY key;
    std::string all;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return all;
    DWORD size = 0;
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr, nullptr, &size) ==
        ERROR_SUCCESS) {
        // The value is a list of zero-terminated UTF-16 names; `size` is in bytes, so halving it
        // gives the characters, plus one zero.
        std::wstring value(size / 2 + 1, 0);
        RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value[0]), &size);
        // Each zero becomes '|', so names "A" and "B" read as "A|B|" followed by one '|' per
        // further zero.
        for (wchar_t c : value)
            all += c ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : '|';
    }
    RegCloseKey(key);
    return all;
}

}  // namespace wintest
