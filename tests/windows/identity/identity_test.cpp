// What Windows sees of a vendor's product: the setup program and the
// uninstaller it installs carry the vendor's version texts and icon (read
// through GetFileVersionInfo and the resource calls), still run, install and
// remove; and the entry in the list of installed programs carries the links,
// comments and button switches the manifest gives, and goes with the product.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "package/runtime_mark.h"
#include "resources/resource_ids.h"
#include "system/uninstall_exit_codes.h"
#include "system/uninstall_key.h"
#include "tests/windows/manifest_setup.h"
#include "tests/windows/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Unique(const std::string& name) {
    return name + " " + std::to_string(GetCurrentProcessId());
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A 16x16 icon of one colour: a 32-bit bitmap (drawn twice as high, for the
// colours and the mask) and its all-clear mask.
Bytes IconFile(uint32_t colour) {
    Bytes image(40 + 16 * 16 * 4 + 16 * 4, 0);
    WriteU32(&image[0], 40);
    WriteU32(&image[4], 16);
    WriteU32(&image[8], 32);
    WriteU16(&image[12], 1);
    WriteU16(&image[14], 32);
    for (int pixel = 0; pixel < 256; ++pixel) WriteU32(&image[40 + 4 * pixel], colour);
    Bytes file = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    file.reserve(file.size() + image.size());
    WriteU32(&file[14], static_cast<uint32_t>(image.size()));
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// The value `name` of the first string table of `path`'s version resource.
std::string VersionText(const std::string& path, const std::string& name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!size) return "(no version resource)";
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return "(unreadable)";
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < 4)
        return "(no translation)";
    char query[128];
    wsprintfA(query, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1],
              name.c_str());
    char* text = nullptr;
    if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &length))
        return "(missing)";
    return text;
}

DWORD FixedFileVersionMs(const std::string& path) {
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeA(path.c_str(), &ignored) + 1);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length))
        return 0;
    return fixed->dwFileVersionMS;
}

// The bytes of the first icon image of the group `group` (a number, or the
// first group when 0), the program loaded as data only; and whether Windows
// makes an icon of it.
struct IconSeen {
    Bytes image;
    bool loads = false;
};
BOOL CALLBACK FirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<LPSTR*>(found) = name;
    return FALSE;
}
IconSeen IconOf(const std::string& path, WORD group) {
    IconSeen seen;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return seen;
    LPSTR name = group ? MAKEINTRESOURCEA(group) : nullptr;
    if (!name)
        EnumResourceNamesA(module, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&name));
    HRSRC groupResource = name ? FindResourceA(module, name, RT_GROUP_ICON) : nullptr;
    if (groupResource) {
        const uint8_t* dir =
            static_cast<const uint8_t*>(LockResource(LoadResource(module, groupResource)));
        const WORD first = ReadU16(dir + 6 + 12);
        HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(first), RT_ICON);
        if (image) {
            const uint8_t* data =
                static_cast<const uint8_t*>(LockResource(LoadResource(module, image)));
            seen.image.assign(data, data + SizeofResource(module, image));
        }
        HANDLE icon = LoadImageA(module, name, IMAGE_ICON, 16, 16, 0);
        seen.loads = icon != nullptr;
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
    FreeLibrary(module);
    return seen;
}

std::string ValueOf(const std::string& key, const char* name, DWORD* type = nullptr) {
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return "(no key)";
    BYTE data[1024];
    DWORD kind = 0, size = sizeof data - 1;
    const LONG result = RegQueryValueExA(opened, name, nullptr, &kind, data, &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return "(none)";
    if (type) *type = kind;
    if (kind == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    data[size] = 0;
    return reinterpret_cast<char*>(data);
}

TEST(Identity, TheSetupProgramAndItsUninstallerCarryTheVendorsNameAndIcon) {
    const std::string sources = wintest::ManifestSources("identity");
    fixture::WriteFile(sources + "acme.ico", IconFile(0xFF0000FF));
    fixture::WriteFile(sources + "remove.ico", IconFile(0xFF00FF00));
    const std::string product = Unique("Acme Writer");
    const std::string folder = wintest::TestFolder() + "acme writer";
    const std::string setup = wintest::BuildManifestSetup(sources, R"(
[product]
name = ")" + product + R"("
version = "4.2.1"
publisher = "Acme Ltd"
copyright = "Copyright 2026 Acme Ltd"
description = "Acme Writer installer"
icon = "acme.ico"
uninstaller-icon = "remove.ico"
[setup]
unattended = true
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "app.txt"
)");
    EXPECT_EQ(VersionText(setup, "ProductName"), product);
    EXPECT_EQ(VersionText(setup, "CompanyName"), "Acme Ltd");
    EXPECT_EQ(VersionText(setup, "LegalCopyright"), "Copyright 2026 Acme Ltd");
    EXPECT_EQ(VersionText(setup, "FileDescription"), "Acme Writer installer");
    EXPECT_EQ(VersionText(setup, "ProductVersion"), "4.2.1");
    EXPECT_EQ(VersionText(setup, "FileVersion"), "4.2.1");
    EXPECT_NE(VersionText(setup, KESTREL_RUNTIME_MARK).find('.'), std::string::npos)
        << "the runtime's mark and its version stay";
    EXPECT_EQ(FixedFileVersionMs(setup), 0x00040002u);
    // The runtime's icon group, under the number the runtime loads it by,
    // now holds the vendor's picture.
    const IconSeen setupIcon = IconOf(setup, IDI_SETUP);
    ASSERT_EQ(setupIcon.image.size(), IconFile(0).size() - 22);
    EXPECT_EQ(ReadU32(&setupIcon.image[40]), 0xFF0000FFu);
    EXPECT_TRUE(setupIcon.loads);

    // It still runs and installs; the uninstaller it installs is the
    // vendor's too, and removes the product with its entry.
    ASSERT_EQ(wintest::RunToEnd(setup), 0u);
    EXPECT_TRUE(Exists(folder + "\\app.txt"));
    const std::string uninstaller = folder + "\\Uninstall.exe";
    EXPECT_EQ(VersionText(uninstaller, "ProductName"), product);
    EXPECT_EQ(VersionText(uninstaller, "FileDescription"), product + " uninstaller");
    const IconSeen removeIcon = IconOf(uninstaller, 0);
    ASSERT_FALSE(removeIcon.image.empty());
    EXPECT_EQ(ReadU32(&removeIcon.image[40]), 0xFF00FF00u);
    EXPECT_TRUE(removeIcon.loads);
    EXPECT_EQ(wintest::RunToEnd(uninstaller, "/S"), static_cast<DWORD>(kUninstallDone));
    EXPECT_EQ(ValueOf(kUninstallKey + product, "DisplayName"), "(no key)");
    EXPECT_FALSE(Exists(folder + "\\app.txt"));
}

TEST(Identity, TheListOfProgramsGetsTheLinksCommentsAndButtonsGiven) {
    const std::string sources = wintest::ManifestSources("extras");
    const std::string product = Unique("Acme Extras");
    const std::string folder = wintest::TestFolder() + "acme extras";
    const std::string setup = wintest::BuildManifestSetup(sources, R"(
[product]
name = ")" + product + R"("
help-link = "https://acme.example/help"
about-link = "https://acme.example/"
comments = "Writes letters."
no-modify = true
no-repair = true
[setup]
unattended = true
[[variant]]
folder = ')" + folder + R"('
[[variant.file]]
source = "app.txt"
)");
    ASSERT_EQ(wintest::RunToEnd(setup), 0u);
    const std::string key = kUninstallKey + product;
    struct Expected {
        const char* name;
        const char* value;
        DWORD type;
    };
    for (const Expected& e :
         {Expected{"HelpLink", "https://acme.example/help", REG_SZ},
          Expected{"URLInfoAbout", "https://acme.example/", REG_SZ},
          Expected{"Comments", "Writes letters.", REG_SZ}, Expected{"NoModify", "1", REG_DWORD},
          Expected{"NoRepair", "1", REG_DWORD}}) {
        DWORD type = REG_NONE;
        EXPECT_EQ(ValueOf(key, e.name, &type), e.value) << e.name;
        EXPECT_EQ(type, e.type) << e.name;
    }
    // The setup program keeps the runtime's own texts: nothing asked for them.
    EXPECT_EQ(VersionText(setup, "ProductName"), "Kestrel");
    EXPECT_EQ(wintest::RunToEnd(folder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
    EXPECT_EQ(ValueOf(key, "HelpLink"), "(no key)");

    // A product that gives none of them writes none of them.
    const std::string plainProduct = Unique("Acme Plain");
    const std::string plainFolder = wintest::TestFolder() + "acme plain";
    const std::string plain = wintest::BuildManifestSetup(wintest::ManifestSources("plain"), R"(
[product]
name = ")" + plainProduct + R"("
[setup]
unattended = true
[[variant]]
folder = ')" + plainFolder + R"('
[[variant.file]]
source = "app.txt"
)");
    ASSERT_EQ(wintest::RunToEnd(plain), 0u);
    const std::string plainKey = kUninstallKey + plainProduct;
    EXPECT_EQ(ValueOf(plainKey, "DisplayName"), plainProduct);
    for (const char* name : {"HelpLink", "URLInfoAbout", "Comments", "NoModify", "NoRepair"})
        EXPECT_EQ(ValueOf(plainKey, name), "(none)") << name;
    EXPECT_EQ(wintest::RunToEnd(plainFolder + "\\Uninstall.exe", "/S"),
              static_cast<DWORD>(kUninstallDone));
}

}  // namespace
