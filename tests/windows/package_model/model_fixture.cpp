#include "tests/windows/package_model/model_fixture.h"
#include "system/shell_folder.h"

#include <shlobj.h>

#include <atomic>

namespace model {

namespace {
// These are the folders the live FakeShell reports. An empty map makes every lookup fail.
std::map<int, std::string> g_fakeFolders;

// Follows the real lookup's contract: it returns false and leaves the buffer alone when the folder
// is not listed. The chosen paths must fit the caller's buffer.
bool FakeLookup(int csidl, char* buffer) {
    auto found = g_fakeFolders.find(csidl);
    if (found == g_fakeFolders.end()) return false;
    strcpy(buffer, found->second.c_str());
    return true;
}

// The counter starts at 0 and post-increments, so the third call with stem model in process 1234
// gives model-1234-2.
std::string UniqueName(const char* stem) {
    static std::atomic<int> counter{0};
    return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
}

// Removes depth first, contents before the folder. "." and ".." are skipped so the recursion never
// climbs to the folder itself or its parent. Clearing the attributes lifts read-only, which would
// otherwise make DeleteFileA fail.
void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = path + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &data));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}
}  // namespace

std::string WindowsFolder() {
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, sizeof buffer);
    return buffer;
}

std::string SystemFolder() {
    char buffer[MAX_PATH];
    GetSystemDirectoryA(buffer, sizeof buffer);
    return buffer;
}

std::string TempFolder() {
    char buffer[MAX_PATH];
    GetTempPathA(sizeof buffer, buffer);
    std::string s = buffer;
    if (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
}

std::string RealShellFolder(int csidl) {
    char buffer[MAX_PATH] = {};
    // A failing SHGetFolderPathA yields "", which the destination and expansion tests compare
    // against.
    return SHGetFolderPathA(nullptr, csidl, nullptr, 0, buffer) == S_OK ? buffer : "";
}

// The buffer is trimmed at the first NUL, and the returned length must match what was stored.
// Every Expand call therefore also checks that nothing was cut.
std::string Expand(const std::string& text) {
    std::string out(kExpansionAreaSize, '\0');
    uint32_t n = ExpandVariables(&out[0], text.c_str(), kExpansionAreaSize);
    out.resize(strlen(out.c_str()));
    EXPECT_EQ(n, out.size()) << "for " << text;
    return out;
}

// The map is moved into the global, and lookups go through FakeLookup until destruction.
FakeShell::FakeShell(std::map<int, std::string> folders) {
    g_fakeFolders = std::move(folders);
    g_shellFolderLookup = FakeLookup;
}

FakeShell::~FakeShell() {
    g_shellFolderLookup = ShellFolderPath;
    g_fakeFolders.clear();
}

ScratchFolder::ScratchFolder() : path(TempFolder() + "\\" + UniqueName("kestrel-model")) {
    CreateDirectoryA(path.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path); }

// Each component is created in turn, so a\b creates path\a and then path\a\b. CreateDirectoryA on
// a folder that already exists just fails, so repeated parents do no harm.
std::string ScratchFolder::Make(const std::string& relative) const {
    std::string full = path;
    size_t at = 0;
    while (at <= relative.size()) {
        size_t end = relative.find('\\', at);
        if (end == std::string::npos) end = relative.size();
        full += "\\" + relative.substr(at, end - at);
        CreateDirectoryA(full.c_str(), nullptr);
        at = end + 1;
    }
    return full;
}

std::string ScratchFolder::File(const std::string& relative) const {
    std::string full = path + "\\" + relative;
    // CREATE_ALWAYS creates or truncates the file, and the handle is closed at once. The file
    // exists but is not held open. On failure the path is still returned.
    HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << full;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return full;
}

// The path stays relative to HKEY_CURRENT_USER because the destructor deletes by that path.
ScratchKey::ScratchKey() : path("Software\\KestrelTests\\" + UniqueName("model")) {
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
}

ScratchKey::~ScratchKey() {
    if (key) RegCloseKey(key);
    // The handle is closed before RegDeleteTreeA removes the key and all its subkeys.
    RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}

void ScratchKey::SetString(const std::string& subkey, const char* name, const std::string& value,
                           DWORD type) const {
    HKEY sub;
    ASSERT_EQ(
        RegCreateKeyExA(key, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_SUCCESS);
    // The length counts the terminating NUL (size + 1), as REG_SZ and REG_EXPAND_SZ data need.
    RegSetValueExA(sub, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(sub);
}

MachineKeyOverride::MachineKeyOverride() {
    // The scratch member is built before this body runs, so its key exists to redirect to. active
    // records success, so the destructor undoes only an override that took effect. The destructor
    // body runs before scratch is destroyed, so the redirect ends before the key is deleted.
    active = RegOverridePredefKey(HKEY_LOCAL_MACHINE, scratch.key) == ERROR_SUCCESS;
}

MachineKeyOverride::~MachineKeyOverride() {
    if (active) RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
}

void MachineKeyOverride::SetVersionValue(const char* name, const std::string& value,
                                         DWORD type) const {
    scratch.SetString("Software\\Microsoft\\Windows\\CurrentVersion", name, value, type);
}

// A test that stops at a failed assertion after attaching a library or swapping the lookup leaves
// neither behind for the next test.
void ModelTest::TearDown() {
    g_shellFolderLookup = ShellFolderPath;
    AttachHookLibrary(nullptr, nullptr);
}

}  // namespace model
