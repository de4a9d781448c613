// Shared pieces of the change-list tests: a scratch installation folder, a
// product manifest built into a real package by kestrel-pack and loaded
// in-process, scratch registry keys below each root, and reads of the results
// through the Win32 API.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_fixture.h"
#include "tools/pack/manifest.h"

namespace liststest {

std::string ReadText(const std::string& path);  // "<missing>" when it cannot be read
void WriteText(const std::string& path, const std::string& text);
bool Exists(const std::string& path);

// A registry value as stored.
struct StoredValue {
    LONG error = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::string data;  // the raw bytes, terminator included for strings
};
StoredValue ReadValue(HKEY root, const std::string& key, const char* name);
bool KeyExists(HKEY root, const std::string& key);
void SetValue(HKEY root, const std::string& key, const char* name, DWORD type,
              const std::string& data);

class ListTest : public ::testing::Test {
  protected:
    ListTest();
    ~ListTest() override;

    // A manifest for the product: [product] and one [[variant]] whose folder
    // is the scratch folder, followed by `variantBody` (TOML).
    kpack::Manifest ParseProduct(const std::string& variantBody) const;
    // Builds `manifest` with kestrel-pack and loads it into the run state.
    void Load(const kpack::Manifest& manifest);
    void Load(const std::string& variantBody) { Load(ParseProduct(variantBody)); }

    fixture::RunFixture run_;
    std::string folder_;  // the scratch installation folder, no trailing backslash
    // A key name unique to this test, used below every root ("Software\..."
    // under HKCU, HKLM and HKU\.DEFAULT, a top-level key under HKCR).
    std::string key_;
    std::string UserKey() const { return "Software\\" + key_; }
    std::string UsersKey() const { return ".DEFAULT\\Software\\" + key_; }
};

}  // namespace liststest
