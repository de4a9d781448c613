/*
 * Helpers for the change-list tests: file and registry reads and writes through the C runtime and
 * Win32, and the ListTest fixture. Its constructor picks a scratch folder and a key name unique to
 * the process and the fixture, Load turns a TOML variant body into a built package loaded in
 * process, and the destructor removes the folder and that key below every root. Tests call
 * ParseProduct or Load first, then the engine step, then read the results back with ReadText,
 * ReadValue or KeyExists.
 */
#include "tests/windows/integration/list_fixture.h"

#include <stdio.h>

#include <atomic>

#include "base/run_state.h"
#include "integration/extension_hooks.h"
#include "tests/windows/test_support.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack.h"

namespace liststest {

namespace {

// The process id keeps names apart between test processes running at once, and the atomic counter
// keeps them apart between fixtures in one process, e.g. "KestrelLists-1234-0" then
// "KestrelLists-1234-1".
std::string UniqueName(const char* stem) {
    static std::atomic<int> counter{0};
    return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(counter++);
}

}  // namespace

std::string ReadText(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    // A marker rather than an empty string, so a test can tell a missing file from an empty one.
    if (!f) return "<missing>";
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    fclose(f);
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

StoredValue ReadValue(HKEY root, const std::string& key, const char* name) {
    StoredValue value;
    HKEY opened;
    value.error = RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened);
    if (value.error != ERROR_SUCCESS) return value;
    // A value longer than these 1024 bytes fails with ERROR_MORE_DATA, which comes back in error
    // with data left empty.
    BYTE data[1024];
    DWORD size = sizeof data;
    value.error = RegQueryValueExA(opened, name, nullptr, &value.type, data, &size);
    if (value.error == ERROR_SUCCESS) value.data.assign(reinterpret_cast<char*>(data), size);
    RegCloseKey(opened);
    return value;
}

bool KeyExists(HKEY root, const std::string& key) {
    HKEY opened;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

void SetValue(HKEY root, const std::string& key, const char* name, DWORD type,
              const std::string& data) {
    HKEY opened;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                              nullptr),
              ERROR_SUCCESS)
        << key;
    RegSetValueExA(opened, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(opened);
}

// key_ is made before the body runs; GetTempPathA ends its path with a backslash, so folder_ adds
// none of its own.
ListTest::ListTest() : key_(UniqueName("KestrelLists")) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + UniqueName("kestrel-lists");
    CreateDirectoryA(folder_.c_str(), nullptr);
}

ListTest::~ListTest() {
    // Hooks are detached first, as the hook test does before freeing its library; UserKey is
    // removed under both HKCU and HKLM because entries may use it below either root.
    AttachHookLibrary(nullptr, nullptr);
    wintest::RemoveTree(folder_ + "\\");
    RegDeleteTreeA(HKEY_CURRENT_USER, UserKey().c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, UserKey().c_str());
    RegDeleteTreeA(HKEY_USERS, UsersKey().c_str());
    RegDeleteTreeA(HKEY_CLASSES_ROOT, key_.c_str());
}

kpack::Manifest ListTest::ParseProduct(const std::string& variantBody) const {
    // The folder goes in single quotes, a TOML literal string, so the backslashes of the temporary
    // path are not read as escapes.
    const std::string text =
        "[product]\nname = \"Lists\"\n[[variant]]\nfolder = '" + folder_ + "'\n" + variantBody;
    return kpack::ParseManifest(text, folder_);
}

void ListTest::Load(const kpack::Manifest& manifest) {
    ASSERT_TRUE(run_.Load(kpack::PackageFileBytes(kpack::BuildPackage(manifest))));
    ASSERT_STREQ(g_runState.installFolder, folder_.c_str());
}

}  // namespace liststest
