// The registry list and the remembered folder: values of each type under each
// root, keep-existing, deletion of values and whole key trees, a damaged list
// (refused at load), and the folder read back by the next run's default-folder
// lookup.
#include <string.h>

#include "base/memory.h"
#include "base/run_state.h"
#include "engine/default_folder.h"
#include "engine/folder_checks.h"
#include "engine/registry_list.h"
#include "engine/remember_folder.h"
#include "integration/extension_hooks.h"
#include "integration/registry_tree.h"
#include "package/change_list_records.h"
#include "package/package_loader.h"
#include "package/setup_package.h"
#include "tests/support/package_fixture.h"
#include "tests/windows/integration/list_fixture.h"
#include "tools/pack/change_lists.h"

using namespace liststest;

namespace {

// Expected form of a REG_SZ value: its text plus the NUL that ReadValue returns with it, so
// Text("y") is the two bytes y and 0.
std::string Text(const std::string& s) { return s + std::string(1, '\0'); }

// Expected form of a REG_DWORD value: the four bytes of n in memory order, so Number(42) is 2A 00
// 00 00 on little-endian Windows.
std::string Number(DWORD n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

class RegistryList : public ListTest {
  protected:
    // A manifest entry writing `value` as `type` below `root`.
    std::string Entry(const char* root, const std::string& key, const char* name,
                      const std::string& value, const char* type = "string",
                      bool keep = false) const {
        // Builds one [[variant.registry]] table; key, name and value are TOML literal strings so
        // the backslashes of key paths pass unchanged, and keep-existing appears only when asked
        // for.
        return "[[variant.registry]]\nroot = \"" + std::string(root) + "\"\nkey = '" + key +
               "'\nname = '" + name + "'\ntype = \"" + type + "\"\nvalue = '" + value + "'\n" +
               (keep ? "keep-existing = true\n" : "");
    }
};

TEST_F(RegistryList, WritesStringsAndNumbersBelowEachRoot) {
    kpack::Manifest m = ParseProduct(
        Entry("HKCU", UserKey() + "\\Deep\\Er", "Path", "#InstallDir#\\bin") +
        Entry("HKLM", UserKey(), "Machine", "on the machine") +
        Entry("HKCR", key_, "", "Lists.Document") +
        Entry("HKU", UsersKey(), "Users", "every user") +
        Entry("HKCU", UserKey(), "Odd root", "current user") +
        Entry("HKCU", UserKey(), "Answer", "42", "number") +
        Entry("HKCU", UserKey(), "Minus", "-1", "number") + Entry("HKCU", UserKey(), "Empty", ""));
    // Index 4 is the "Odd root" entry; changing the parsed manifest gets past kestrel-pack's
    // checks, and the cases below expect the value under HKEY_CURRENT_USER.
    m.variants[0].lists.registry[4].root = 7;  // not a root index: the current user
    // kestrel-pack refuses such a number; the installer reads its leading digits.
    m.variants[0].lists.registry[5].data = "42abc";
    // Index 5 is "Answer": its data "42abc" is expected back as Number(42), while "Minus" shows a
    // negative number wrapping to 32 bits, -1 becoming 0xFFFFFFFF.
    Load(m);
    ApplyRegistryList();

    // Each expected value; a null name reads the key's default value, which the HKCR entry writes
    // with an empty name.
    struct Case {
        HKEY root;
        std::string key;
        const char* name;
        DWORD type;
        std::string data;
    } cases[] = {
        {HKEY_CURRENT_USER, UserKey() + "\\Deep\\Er", "Path", REG_SZ, Text(folder_ + "\\bin")},
        {HKEY_LOCAL_MACHINE, UserKey(), "Machine", REG_SZ, Text("on the machine")},
        {HKEY_CLASSES_ROOT, key_, nullptr, REG_SZ, Text("Lists.Document")},
        {HKEY_USERS, UsersKey(), "Users", REG_SZ, Text("every user")},
        {HKEY_CURRENT_USER, UserKey(), "Odd root", REG_SZ, Text("current user")},
        {HKEY_CURRENT_USER, UserKey(), "Answer", REG_DWORD, Number(42)},
        {HKEY_CURRENT_USER, UserKey(), "Minus", REG_DWORD, Number(0xFFFFFFFF)},
        {HKEY_CURRENT_USER, UserKey(), "Empty", REG_SZ, Text("")},
    };
    for (const Case& c : cases) {
        const StoredValue v = ReadValue(c.root, c.key, c.name);
        EXPECT_EQ(v.error, ERROR_SUCCESS) << c.key << " " << (c.name ? c.name : "(default)");
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(v.data, c.data) << "stored with its terminator: " << (c.name ? c.name : "");
    }
}

// Keep-existing counts a string as holding something only beyond its terminator, and a number only
// when nonzero: "Set" and "Five" keep their data, "EmptyText" and "Zero" are overwritten, and
// "Missing" is written, even in a key that does not exist yet.
TEST_F(RegistryList, KeepExistingSkipsOnlyValuesThatHoldSomething) {
    const std::string k = UserKey();
    SetValue(HKEY_CURRENT_USER, k, "Set", REG_SZ, Text("old"));
    SetValue(HKEY_CURRENT_USER, k, "EmptyText", REG_SZ, Text(""));
    SetValue(HKEY_CURRENT_USER, k, "Long", REG_SZ, Text(std::string(40, 'L')));
    SetValue(HKEY_CURRENT_USER, k, "Zero", REG_DWORD, Number(0));
    SetValue(HKEY_CURRENT_USER, k, "Five", REG_DWORD, Number(5));
    Load(Entry("HKCU", k, "Set", "new", "string", true) +
         Entry("HKCU", k, "EmptyText", "new", "string", true) +
         Entry("HKCU", k, "Long", "new", "string", true) +
         Entry("HKCU", k, "Missing", "new", "string", true) +
         Entry("HKCU", k, "Zero", "9", "number", true) +
         Entry("HKCU", k, "Five", "9", "number", true) +
         Entry("HKCU", k + "\\Absent", "InMissingKey", "new", "string", true));
    ApplyRegistryList();
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Set").data, Text("old"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "EmptyText").data, Text("new"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Long").data, Text(std::string(40, 'L')))
        << "a value too long for the probe still holds something";
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Missing").data, Text("new"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Zero").data, Number(9));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Five").data, Number(5));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k + "\\Absent", "InMissingKey").data, Text("new"));
}

// "TreeSibling" starts with the same letters as "Tree" and must survive its deletion, and the two
// "Nowhere" entries delete what is absent without creating the key.
TEST_F(RegistryList, DeletesAValueOrAWholeKeyTree) {
    const std::string k = UserKey();
    SetValue(HKEY_CURRENT_USER, k + "\\Values", "Gone", REG_SZ, Text("x"));
    SetValue(HKEY_CURRENT_USER, k + "\\Values", "Stays", REG_SZ, Text("y"));
    for (const char* sub : {"\\Tree\\A\\B\\C", "\\Tree\\A\\D", "\\Tree\\E"})
        SetValue(HKEY_CURRENT_USER, k + sub, "v", REG_SZ, Text("z"));
    SetValue(HKEY_CURRENT_USER, k + "\\TreeSibling", "v", REG_SZ, Text("kept"));
    Load("[[variant.registry]]\nroot = \"HKCU\"\nkey = '" + k +
         "\\Values'\nname = \"Gone\"\ntype = \"delete\"\n"
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = '" +
         k +
         "\\Tree'\ntype = \"delete-key\"\n"
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = '" +
         k +
         "\\Nowhere'\nname = \"x\"\ntype = \"delete\"\n"
         "[[variant.registry]]\nroot = \"HKCU\"\nkey = '" +
         k + "\\Nowhere'\ntype = \"delete-key\"\n");
    ApplyRegistryList();
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k + "\\Values", "Gone").error, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k + "\\Values", "Stays").data, Text("y"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, k + "\\Tree"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k + "\\TreeSibling", "v").data, Text("kept"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, k + "\\Nowhere"));

    // Called directly, an empty subkey is refused with ERROR_BADKEY instead of deleting below the
    // root, which the next check confirms by finding the fixture's key still there.
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, ""), ERROR_BADKEY);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, k));
    EXPECT_EQ(DeleteKeyTree(HKEY_CURRENT_USER, (k + "\\Missing").c_str()), ERROR_FILE_NOT_FOUND);
}

// A damaged list is refused with its package, so none of it is applied; the
// views the step reads with still stop at the last whole record, should a
// damaged block ever reach them.
TEST_F(RegistryList, ADamagedListIsRefusedAndItsViewsStopAtTheLastWholeRecord) {
    const std::string k = UserKey();
    // Three records for one key; cutting two bytes leaves the first two whole and the third short,
    // and the body is then scrambled the way the package stores it.
    kpack::Bytes body = kpack::RegistryListBody(
        {{1, 0, k, "First", "1"}, {1, 0, k, "Second", "2"}, {1, 0, k, "Third", "3"}});
    body.resize(body.size() - 2);  // inside the third record's data
    const kpack::Bytes damaged = kpack::ScrambledList(body, kRegistryListScramble);
    fixture::PackageBuilder b;
    b.Config(fixture::MinimalConfig(kUnattended))
        .Variant(fixture::MinimalVariant("Lists", folder_));
    b.archive = fixture::Text("archive");
    // A copy of the builder, so b stays free of the list chunk for the second load.
    fixture::PackageBuilder withList = b;
    withList.Chunk(kChunkRegistryList, damaged);
    // The package is refused and nothing is written, not even the whole first record.
    EXPECT_FALSE(run_.Load(withList.Build()));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "First").error, ERROR_FILE_NOT_FOUND);

    ReleasePackage();
    // The clean package without the list is loaded, then the damaged block is placed into its
    // variant by hand, past the loader's refusal.
    ASSERT_TRUE(run_.Load(b.Build()));
    Block& list = g_package.variants[0].registryList;
    list.data = static_cast<uint8_t*>(AllocateBlock(static_cast<uint32_t>(damaged.size())));
    ASSERT_NE(list.data, nullptr);
    memcpy(list.data, damaged.data(), damaged.size());
    list.length = static_cast<uint32_t>(damaged.size());
    // Only the two whole records are applied; the short third one ends the walk.
    ApplyRegistryList();
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "First").data, Text("1"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Second").data, Text("2"));
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Third").error, ERROR_FILE_NOT_FOUND);
    ApplyRegistryList();  // the block is back in its stored form: the same again
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, k, "Second").data, Text("2"));
}

// Loads the hook library named by KESTREL_TEST_LIST_HOOKS and detaches it before FreeLibrary, so
// no hook is left pointing into unloaded code; its registry hook turns "AsNumber" into REG_DWORD 7
// and leaves "AsText" alone.
TEST_F(RegistryList, TheHookMayChangeTypeAndSize) {
    HMODULE hooks = LoadLibraryA(KESTREL_TEST_LIST_HOOKS);
    ASSERT_NE(hooks, nullptr);
    AttachHookLibrary(hooks, nullptr);
    Load(Entry("HKCU", UserKey(), "AsNumber", "text") + Entry("HKCU", UserKey(), "AsText", "text"));
    ApplyRegistryList();
    AttachHookLibrary(nullptr, nullptr);
    FreeLibrary(hooks);
    const StoredValue number = ReadValue(HKEY_CURRENT_USER, UserKey(), "AsNumber");
    EXPECT_EQ(number.type, DWORD{REG_DWORD});
    EXPECT_EQ(number.data, Number(7)) << "4 bytes, no terminator added";
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, UserKey(), "AsText").data, Text("text"));
}

// A folder typed with its trailing backslash is checked and then remembered
// without it, in the registry and an INI file, and the next run's
// default-folder lookup finds it.
TEST_F(RegistryList, TheRememberedFolderIsFoundByTheNextRun) {
    const std::string chosen = folder_ + "\\Chosen";
    CreateDirectoryA(chosen.c_str(), nullptr);
    const std::string ini = folder_ + "\\remember.ini";
    // remember = true is set in both places; the INI file lives in the scratch folder, so the
    // fixture removes it with the rest.
    const std::string places = "folder-registry = { root = \"HKCU\", key = '" + UserKey() +
                               "', value = \"Folder\", remember = true }\n"
                               "folder-ini = { file = '" +
                               ini +
                               "', section = \"Setup\", key = \"Folder\", remember = true }\n";
    const kpack::Manifest m = ParseProduct(places);
    Load(m);
    // The trailing backslash is typed on purpose; the stored values below are compared with
    // chosen, which has none.
    strcpy(g_runState.installFolder, (chosen + "\\").c_str());
    char current[MAX_PATH];
    // Saved because the check makes the chosen folder current, and Windows will not remove a
    // directory that is a process's current one, so the fixture's cleanup needs the old directory
    // restored.
    GetCurrentDirectoryA(sizeof current, current);
    ASSERT_EQ(ValidateFolder(true), 0);
    SetCurrentDirectoryA(current);  // the check made the folder current
    RememberInstallFolder();
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, UserKey(), "Folder").data, Text(chosen));
    char fromIni[MAX_PATH] = {};
    GetPrivateProfileStringA("Setup", "Folder", "", fromIni, sizeof fromIni, ini.c_str());
    EXPECT_EQ(std::string(fromIni), chosen);

    // What the loader does for each variant at the next start.
    strcpy(g_runState.installFolder, "C:\\Elsewhere");
    // installFolder is first overwritten with another path so that only the lookup can put chosen
    // back; once the registry value is deleted below, the INI file alone must supply it.
    ComputeDefaultFolder(g_package.currentTexts);
    EXPECT_STREQ(g_runState.installFolder, chosen.c_str()) << "from the registry";
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, UserKey().c_str(), 0, KEY_SET_VALUE, &key), 0);
    RegDeleteValueA(key, "Folder");
    RegCloseKey(key);
    strcpy(g_runState.installFolder, "C:\\Elsewhere");
    ComputeDefaultFolder(g_package.currentTexts);
    EXPECT_STREQ(g_runState.installFolder, chosen.c_str()) << "from the INI file";
}

}  // namespace
