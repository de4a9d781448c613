// The removal list kestrel-pack writes for the uninstaller: by default the
// remembered folder and the values under the product's own key (with the keys
// then empty), as the manifest marks otherwise, in an order that removes
// values before their keys; entries the uninstaller could not find are refused
// when marked, and passed over when not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/chunk_ids.h"
#include "package/uninstall_log_reader.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tools/pack/pack.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/removal_list.h"

namespace {

using kpack::Bytes;

// Uses the stored length rather than looking for a terminator.
std::string Text(const LogText& t) { return std::string(t.text, t.length); }

// The list for the first variant of `variant` (the [[variant]] table and
// what follows), as the uninstaller will undo it.
std::vector<std::string> Undone(const std::string& variant) {
    TestFolder folder;
    folder.Write("p.ini", "[S]\n");
    const kpack::Manifest m = kpack::ParseManifest(
        "[product]\nname = \"Prod\"\n[setup]\nuninstaller = \"u.exe\"\n" + variant, folder.path());
    // The identity lambda passes each text through unchanged, so the expected strings match the
    // manifest as written.
    Bytes log = kpack::RemovalListSection(m.variants[0], m.variants[0].record.productName, "",
                                          [](const std::string& t) { return t; });
    // An end record is appended so the section can be read as a complete log; anything but
    // kLogSound fails the test.
    const Bytes end = logbytes::EndRecord();
    log.insert(log.end(), end.begin(), end.end());
    UninstallPlan plan;
    EXPECT_EQ(ReadUninstallLog(log.data(), static_cast<uint32_t>(log.size()), &plan, nullptr),
              kLogSound);
    std::vector<std::string> out;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& it = plan.items[i];
        // Each item is rendered as kind, detail, then folder|name|extra, so order and content are
        // compared as one vector of strings.
        const char* kind = it.kind == kRemoveRegistryValue ? "value "
                           : it.kind == kRemoveEmptyKey    ? "key "
                                                           : "ini ";
        out.push_back(kind + std::to_string(it.detail) + " " + Text(it.folder) + "|" +
                      Text(it.name) + "|" + Text(it.extra));
    }
    // The strings are already copied into out, so the plan can be freed before returning.
    FreeUninstallPlan(&plan);
    return out;
}

TEST(RemovalList, TheRememberedFolderAndTheProductsOwnValuesGoBeforeTheirKeys) {
    const std::vector<std::string> undone = Undone(R"(
[[variant]]
folder-registry = { root = "HKLM", key = 'Software\Prod', value = "InstallDir", remember = true }
folder-ini = { file = "prod.ini", section = "Setup", key = "Folder", remember = true }
[[variant.registry]]
root = "HKLM"
key = 'Software\Prod\Settings\Deep'
name = "Colour"
value = "blue"
[[variant.registry]]
root = "HKCU"
key = 'Software\Other'
name = "Shared"
value = "x"
[[variant.registry]]
root = "HKCU"
key = 'Software\Other'
name = "Mine"
value = "y"
remove-on-uninstall = true
[[variant.registry]]
root = "HKLM"
key = 'Software\Prod'
name = "Kept"
value = "z"
remove-on-uninstall = false
[[variant.registry]]
root = "HKLM"
key = 'Software\Prod\Old'
type = "delete-key"
[[variant.ini]]
file = '#InstallDir#\conf\p.ini'
section = "S"
key = "K"
remove-on-uninstall = true
[[variant.ini]]
file = "win.ini"
section = "S"
key = "Kept"
)");
    // The marked INI entry comes first, with #InstallDir# written as ".". Then the marked HKCU
    // value and the value under the product key; Shared and Kept are not listed, and neither is
    // the delete-key entry. The remembered INI folder and InstallDir value follow, and last the
    // product's keys, deepest first.
    EXPECT_EQ(undone, (std::vector<std::string>{
                          "ini 0 .\\conf\\p.ini|S|K",
                          "value 1 Software\\Other|Mine|",
                          "value 2 Software\\Prod\\Settings\\Deep|Colour|",
                          "ini 0 prod.ini|Setup|Folder",
                          "value 2 Software\\Prod|InstallDir|",
                          "key 2 Software\\Prod\\Settings\\Deep||",
                          "key 2 Software\\Prod\\Settings||",
                          "key 2 Software\\Prod||",
                      }));
}

TEST(RemovalList, NothingToRemoveWritesNoSectionAndWhatCannotBeFoundIsRefusedWhenMarked) {
    // A variant with nothing to remove produces no items at all.
    EXPECT_TRUE(Undone("[[variant]]\n").empty());
    TestFolder folder;
    // Both entries are marked remove-on-uninstall, and the list refuses each of them with a
    // PackError instead of leaving it out.
    const char* refused[] = {
        "[[variant.ini]]\nfile = '#Windows#\\p.ini'\nsection = \"S\"\nkey = \"K\"\n"
        "remove-on-uninstall = true\n",
        "[[variant.registry]]\nroot = \"HKLM\"\nkey = 'Software\\P:x'\nname = \"V\"\nvalue = "
        "\"x\"\n"
        "remove-on-uninstall = true\n",
    };
    for (const char* entry : refused) {
        SCOPED_TRACE(entry);
        const kpack::Manifest m = kpack::ParseManifest(
            std::string("[product]\nname = \"Prod\"\n[setup]\nuninstaller = \"u.exe\"\n"
                        "[[variant]]\n") +
                entry,
            folder.path());
        EXPECT_THROW(kpack::RemovalListSection(m.variants[0], "Prod", "",
                                               [](const std::string& t) { return t; }),
                     kpack::PackError);
    }
    // Not marked, the same INI entry is simply not listed.
    EXPECT_TRUE(Undone("[[variant]]\nfolder-ini = { file = '#Windows#\\p.ini', section = \"S\", "
                       "key = \"K\", remember = true }\n")
                    .empty());
}

}  // namespace
