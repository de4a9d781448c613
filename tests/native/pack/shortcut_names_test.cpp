// Shortcut values of a manifest: readable folder places to the elements the
// runtime reads, link names with their extension, and the way back for the
// inspector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/record_layout.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/shortcut_names.h"

namespace {

using kpack::ShortcutFolderElement;

// Folds the result and any problem into one string, so each table row can name either the stored
// element or the error it expects. An error comes back with the "error: " prefix.
std::string Element(const std::string& written) {
    std::string problem;
    std::string element = ShortcutFolderElement(written, &problem);
    return problem.empty() ? element : "error: " + problem;
}

// The manifest writes folders with '/' or '\\'. They are stored with '\\'. "programs" stands for
// the Programs menu itself and becomes the empty element. A first part naming a place becomes that
// place's #…# token. Starting with "programs/" forces a plain Programs folder, so
// "programs/Startup" gives "Startup" and not "#Startup#".
TEST(ShortcutNames, PlacesBecomeTheRuntimeTokensAndEverythingElseAProgramsFolder) {
    // One row per written value, with the element the runtime is expected to receive.
    const struct {
        const char* written;
        const char* stored;
    } cases[] = {
        {"programs", ""},
        {"Hello Kestrel", "Hello Kestrel"},
        {"Hello/Tools", "Hello\\Tools"},
        {"Hello\\Tools", "Hello\\Tools"},
        {"programs/Startup", "Startup"},  // a Programs folder that shares a place's name
        {"start-menu", "#Start Menu#"},
        {"Start-Menu/Tools/Extra", "#Start Menu#\\Tools\\Extra"},
        {"startup", "#Startup#"},
        {"quick-launch", "#QuickLaunch#"},
        {"desktop", "#Desktop#"},
        {"desktop/Games", "#Desktop#\\Games"},
        {"Startup Items", "Startup Items"},  // a place name only as a whole first part
    };
    // The row's written value goes into the failure message, so a failing row can be told apart
    // from the others.
    for (const auto& c : cases) EXPECT_EQ(Element(c.written), c.stored) << c.written;
}

// Each refused value must give a problem, and that problem must contain the row's fragment. Among
// the refused values are an empty value, a sub-folder below startup or quick-launch, "..", empty
// parts, a leading separator, ':' or ';', and a written #…# token.
TEST(ShortcutNames, FoldersThatCannotBeMadeOrRemovedSafelyAreRefused) {
    const struct {
        // This is only a fragment of the expected message, found by substring search, so the
        // wording around it may change.
        const char* written;
        const char* reason;
    } cases[] = {
        {"", "\"programs\""},
        {"startup/X", "takes no sub-folder"},
        {"quick-launch/X", "takes no sub-folder"},
        {"../Windows", "dots"},
        {"start-menu/../..", "dots"},
        {"desktop/", "empty"},
        {"A//B", "empty part"},
        {"/Absolute", "separator"},
        {"C:/Tools", "':'"},
        {"A;B", "';'"},
        {"#Start Menu#\\Tools", "folder token"},
        {"#desktop#", "folder token"},
    };
    for (const auto& c : cases) {
        const std::string got = Element(c.written);
        // rfind with start 0 only looks at the very beginning, so this checks that the result
        // starts with "error: ". An error prefix anywhere else would not count.
        EXPECT_EQ(got.rfind("error: ", 0), 0u) << c.written << " gave " << got;
        EXPECT_NE(got.find(c.reason), std::string::npos) << c.written << " gave " << got;
    }
}

// Elements are joined with ';'. "programs" becomes an empty element, and an empty element must not
// be last, so it is moved first: {"A", "programs"} gives ";A". When it is alone the result is "".
// In the middle it stays where it is: "A;;B".
TEST(ShortcutNames, AListIsJoinedWithTheProgramsMenuNeverLast) {
    std::string problem;
    EXPECT_EQ(kpack::ShortcutFolderList({"A", "start-menu/B"}, &problem), "A;#Start Menu#\\B");
    EXPECT_EQ(problem, "");
    // A trailing empty element would be dropped by the runtime: it goes first.
    EXPECT_EQ(kpack::ShortcutFolderList({"A", "programs"}, &problem), ";A");
    EXPECT_EQ(kpack::ShortcutFolderList({"programs"}, &problem), "");
    EXPECT_EQ(kpack::ShortcutFolderList({"A", "programs", "B"}, &problem), "A;;B");
    EXPECT_EQ(problem, "");

    // "A" and "a" count as the same folder, so the comparison ignores case and the pair is refused
    // as listed twice.
    kpack::ShortcutFolderList({"A", "a"}, &problem);
    EXPECT_NE(problem.find("listed twice"), std::string::npos) << problem;
    // An empty list is refused rather than stored as the Programs menu.
    kpack::ShortcutFolderList({}, &problem);
    EXPECT_NE(problem.find("no folder"), std::string::npos) << problem;
    kpack::ShortcutFolderList({"A", "startup/X"}, &problem);
    // A bad element is reported with its written value, quoted and followed by a space, before the
    // reason.
    EXPECT_EQ(problem.rfind("\"startup/X\" ", 0), 0u) << problem;
}

// ".lnk" is added unless the name already ends with it in any case, so "Hello.LNK" stays as it is.
// A dot elsewhere does not count as an extension: "Hello 1.2" still gets ".lnk".
TEST(ShortcutNames, LinkNamesGetTheirExtensionAndStayFileNames) {
    std::string problem;
    EXPECT_EQ(kpack::ShortcutLinkName("Hello", &problem), "Hello.lnk");
    EXPECT_EQ(kpack::ShortcutLinkName("Hello 1.2", &problem), "Hello 1.2.lnk");
    EXPECT_EQ(kpack::ShortcutLinkName("Hello.LNK", &problem), "Hello.LNK");
    EXPECT_EQ(problem, "");
    // The refused names are the empty name, "..", both separators, ':', and characters a Windows
    // file name cannot hold. A tab is refused as well.
    for (const char* bad : {"", "..", "a\\b", "a/b", "c:x", "a?", "a*", "a|b", "a\"b", "a\tb"}) {
        kpack::ShortcutLinkName(bad, &problem);
        EXPECT_NE(problem, "") << bad;
    }
}

// Writing the folders and reading them back must give the same list. "programs/desktop" is stored
// as the plain folder "desktop" and must come back with its "programs/" prefix, because a bare
// "desktop" would read as the place.
TEST(ShortcutNames, TheInspectorGetsBackWhatTheManifestWrote) {
    const std::vector<std::string> written = {
        "programs", "Hello/Tools",  "programs/desktop", "start-menu/Tools/Extra",
        "startup",  "quick-launch", "desktop"};
    std::string problem;
    const std::string stored = kpack::ShortcutFolderList(written, &problem);
    ASSERT_EQ(problem, "");
    EXPECT_EQ(kpack::ReadableShortcutFolders(stored), written);
    // Elements as the runtime reads them, also those kestrel-pack never writes.
    EXPECT_EQ(kpack::ReadableShortcutFolders("#start menu#;A;"),
              (std::vector<std::string>{"start-menu", "A"}));
    // An empty stored list means the Programs menu alone.
    EXPECT_EQ(kpack::ReadableShortcutFolders(""), (std::vector<std::string>{"programs"}));
}

// The keys of a manifest, their defaults and where a wrong value is reported.
kpack::FileSpec ParseFile(const std::string& shortcutKeys, const std::string& product = "Tiny") {
    const kpack::Manifest m = kpack::ParseManifest(
        "[product]\nname = \"" + product +
            "\"\n[[variant]]\n[[variant.file]]\nsource = \"t.exe\"\n" + shortcutKeys,
        "/base", "kestrel.toml");
    // Only the single file entry of the single variant is returned. at() throws if parsing
    // produced neither.
    return m.variants.at(0).files.at(0);
}

// Returns "(no error)" when parsing succeeds, so a value that should have been refused fails the
// substring check instead of passing unnoticed.
std::string ErrorOf(const std::string& shortcutKeys, const std::string& product = "Tiny") {
    try {
        ParseFile(shortcutKeys, product);
    } catch (const kpack::PackError& error) { return error.what(); }
    return "(no error)";
}

// One entry sets both shortcuts, so each menu value and each desktop value can be checked in a
// separate field.
TEST(ShortcutManifest, KeysFillTheEntry) {
    const kpack::FileSpec f = ParseFile(
        "menu-shortcut = { name = \"Tiny\", folders = [\"start-menu/Tools\", \"startup\"], "
        "arguments = \"/x #InstallDir#\", icon = \"res/tiny.ico\", icon-index = 2, "
        "show = \"minimized\", all-users = true }\n"
        "desktop-shortcut = { name = \"Tiny.lnk\", icon = \"tiny.ico\", show = \"maximized\" }\n");
    EXPECT_EQ(f.strings[kMenuShortcutName], "Tiny.lnk");
    EXPECT_EQ(f.strings[kMenuFolders], "#Start Menu#\\Tools;#Startup#");
    EXPECT_EQ(f.strings[kMenuArguments], "/x #InstallDir#");
    // The icon path is stored with '\\' separators: "res/tiny.ico" becomes "res\\tiny.ico".
    EXPECT_EQ(f.strings[kMenuIconFile], "res\\tiny.ico");
    EXPECT_EQ(f.iconIndex, 2);
    EXPECT_EQ(f.strings[kDesktopShortcutName], "Tiny.lnk");
    EXPECT_EQ(f.strings[kDesktopIconFile], "tiny.ico");
    // << binds tighter than |, so this is kShowMinimized | (kShowMaximized <<
    // kDesktopShowModeShift). The menu's show mode sits in the low bits and the desktop's is
    // shifted above it.
    EXPECT_EQ(f.moreFlags, uint32_t{kShowMinimized | kShowMaximized << kDesktopShowModeShift});
    // all-users was written only on the menu shortcut, so of the two flags only kMenuAllUsers may
    // be set.
    EXPECT_EQ(f.flags & (kMenuAllUsers | kDesktopAllUsers), uint32_t{kMenuAllUsers});

    const kpack::FileSpec byDefault = ParseFile("menu-shortcut = { name = \"Tiny\" }\n");
    // With no folders key, the shortcut goes to a Programs folder named after the product, "Tiny".
    EXPECT_EQ(byDefault.strings[kMenuFolders], "Tiny")
        << "a Programs folder named after the product";
    // A product named "Startup" still gives the folder "Startup" and not the "#Startup#" place
    // token.
    EXPECT_EQ(ParseFile("menu-shortcut = { name = \"T\" }\n", "Startup").strings[kMenuFolders],
              "Startup")
        << "the product's name is a folder name, never a place";
    // folders may be a single string as well as an array. The string goes through the same place
    // translation.
    EXPECT_EQ(ParseFile("menu-shortcut = { name = \"T\", folders = \"desktop/Sub\" }\n")
                  .strings[kMenuFolders],
              "#Desktop#\\Sub");
}

// Each expected message holds line:column where the bad value starts. Columns count from 1. For
// example, 6:17 is the '{' of a table that lacks name, 6:26 is the opening quote of a bad name,
// and 6:41 is the '[' of the folders array. A product named "AC/DC" gives no usable default
// folder, so folders becomes required. The desktop shortcut takes neither folders nor icon-index.
TEST(ShortcutManifest, WrongValuesAreReportedWhereTheyAreWritten) {
    const struct {
        std::string keys;
        std::string product;
        const char* expected;
    } cases[] = {
        {"menu-shortcut = { folders = [\"A\"] }\n", "Tiny",
         "6:17: 'variant.file.menu-shortcut.name' is needed"},
        {"menu-shortcut = { name = \"a\\\\b\" }\n", "Tiny",
         "6:26: 'variant.file.menu-shortcut.name' must be a file name"},
        {"menu-shortcut = { name = \"T\", folders = [\"startup/X\"] }\n", "Tiny",
         "6:41: 'variant.file.menu-shortcut.folders' \"startup/X\" \"startup\" takes no "
         "sub-folder"},
        {"menu-shortcut = { name = \"T\", icon = \"../x.ico\" }\n", "Tiny",
         "'variant.file.menu-shortcut.icon' must be a file below the installation folder"},
        {"menu-shortcut = { name = \"T\" }\n", "AC/DC",
         "'variant.file.menu-shortcut.folders' is needed"},
        {"desktop-shortcut = { name = \"T\", folders = [\"A\"] }\n", "Tiny",
         "unknown key 'variant.file.desktop-shortcut.folders'"},
        {"desktop-shortcut = { name = \"T\", icon-index = 1 }\n", "Tiny",
         "unknown key 'variant.file.desktop-shortcut.icon-index'"},
        {"menu-shortcut = { name = \"T\", show = \"hidden\" }\n", "Tiny",
         "allowed: \"normal\", \"minimized\""},
    };
    // Matching is by substring, so each row pins down only the part of the message it cares about.
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.keys, c.product);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.keys << " gave: " << error;
    }
}

}  // namespace
