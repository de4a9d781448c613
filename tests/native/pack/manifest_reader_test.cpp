/*
 * Tests `ParseManifest` on text alone: the defaults a minimal manifest gets, how readable names
 * become record bits and fields, the default page sequences, and errors that carry their place.
 * Every parse uses the base "/base" and the name "kestrel.toml". So sources resolve to "/base/…"
 * and each error begins "kestrel.toml:line:column: ". `Parse` returns the `Manifest` and lets a
 * `PackError` through, while `ErrorOf` turns it into its message or "(no error)".
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "package/record_layout.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack_error.h"

namespace {

using kpack::Manifest;

Manifest Parse(const std::string& text) {
    return kpack::ParseManifest(text, "/base", "kestrel.toml");
}

std::string ErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const kpack::PackError& error) { return error.what(); }
    return "(no error)";
}

const char kMinimal[] = R"(
[product]
name = "Tiny"

[[variant]]
[[variant.file]]
source = "bin/tiny.exe"
)";

TEST(ManifestReader, AShortManifestGetsUsableDefaults) {
    Manifest m = Parse(kMinimal);
    EXPECT_EQ(m.productName, "Tiny");
    ASSERT_EQ(m.variants.size(), 1u);
    const kpack::VariantSpec& v = m.variants[0];
    EXPECT_EQ(v.record.productName, "Tiny");
    // With no variant name, the record takes the product's name for both its product and variant
    // names.
    EXPECT_EQ(v.record.variantName, "Tiny");
    // The default folder is the product name under the "#Program Files#" variable, joined with a
    // backslash.
    EXPECT_EQ(v.record.defaultFolder, "#Program Files#\\Tiny");
    // A single variant gets welcome, folder, confirmation, progress and end, with no version page.
    EXPECT_EQ(v.record.pageSequence,
              (std::vector<uint8_t>{kPageWelcome, kPageFolder, kPageConfirmation, kPageProgress,
                                    kPageEnd}));
    ASSERT_EQ(v.files.size(), 1u);
    const kpack::FileSpec& f = v.files[0];
    // The relative source is joined to the base. The destination keeps the source path, with '/'
    // turned into '\\'.
    EXPECT_EQ(f.source.path, "/base/bin/tiny.exe");
    EXPECT_EQ(f.source.where.line, 7);
    EXPECT_EQ(f.strings[kRelativePath], "bin\\tiny.exe")
        << "destination defaults to the source path";
    EXPECT_EQ(f.folderKind, uint32_t{kInstallFolderKeep});
    // A file with no `os` or `file-times` key gets all OS bits plus the file-time bit.
    EXPECT_EQ(f.flags, uint32_t{kOsAll | kHasFileTimes});
    EXPECT_EQ(m.config.configFlags & kUnattended, 0u);
}

TEST(ManifestReader, ReadableNamesBecomeTheRecordBits) {
    Manifest m = Parse(R"(
[product]
name = "Named"
version = "2.1"

[setup]
unattended = true
restart-prompt = true
installed-key = "HKCU\\Software\\Named"
window = { mode = "full-screen", maximized = true, gradient = ["#102030", "#000000"] }
button-bar = { colour = "#FF0000", etched-line = false }

[[variant]]
name = "Deutsch"
flags = ["launch-check-box", "count-full-sizes"]
wizard = ["title-in-caption"]
pages = ["welcome", "version", "end"]
folder-registry = { root = "HKCU", key = "Software\\Named", value = "Path" }
messages.general.31 = "Kaputt."
messages.buttons.next = "&Weiter >"
messages.end = { failure = "Fehler: %s" }

[[variant.file]]
source = "fonts/x.ttf"
folder = "fonts"
flags = ["shared-count", "read-only", "registry-file", "self-register", "compare-version"]
os = ["nt4", "xp"]
file-times = false
compression = "bzip2"
menu-shortcut = { name = "X", folders = ["A", "B"], show = "maximized", all-users = true, icon-index = 3 }
desktop-shortcut = { name = "X on the desktop", show = "minimized" }
run = { stage = "after-wizard", wait = true, delete-after = true, ask = true, after-restart = true, arguments = "/s" }

[[variant.file]]
destination = "logs\\setup.log"
flags = ["log-only"]
folder = "custom"
custom-folder = "#Windows#\\Named"
)");
    // `unattended`, `restart-prompt` and the window's mode, `maximized` and `gradient` each set
    // one config bit.
    EXPECT_EQ(m.config.configFlags, uint32_t{kUnattended | kRestartPromptWhenUnattended |
                                             kFullScreen | kMaximized | kGradient});
    // "HKCU\\Software\\Named" splits at the first backslash. The root becomes 0x80000001, the
    // value of `HKEY_CURRENT_USER`, and the rest is kept as the key.
    EXPECT_EQ(m.config.installedKeyRoot, 0x80000001u);
    EXPECT_EQ(m.config.installedKey, "Software\\Named");
    // "#102030" reads as red 0x10, green 0x20, blue 0x30, stored as 0x00302010. Likewise "#FF0000"
    // becomes 0x000000FF.
    EXPECT_EQ(m.config.gradientStart, 0x00302010u) << "colours are stored blue-green-red";
    EXPECT_EQ(m.config.barColour, 0x000000FF);
    // With "etched-line = false", this is the one bar flag set.
    EXPECT_EQ(m.config.barFlags, uint32_t{kBarKeepVisualStyles});

    const kpack::VariantSpec& v = m.variants[0];
    EXPECT_EQ(v.record.variantFlags, kLaunchCheckBox | kCountFullSizes);
    EXPECT_EQ(v.record.wizardFlags, uint32_t{kTitleInCaption});
    // welcome, version and end become 0, 10 and 6, in the order listed.
    EXPECT_EQ(v.record.pageSequence, (std::vector<uint8_t>{0, 10, 6}));
    // Here HKCU is stored as 1, unlike the 0x80000001 the installed key gets.
    EXPECT_EQ(v.record.folderRegRoot, 1u);
    EXPECT_EQ(v.record.folderRegValue, "Path");
    // Sections by name, texts by index or by role.
    std::map<std::pair<uint32_t, uint32_t>, std::string> messages;
    // Keys overrides by (section, index). general is section 7, buttons 8 with "next" at 1, and
    // end 6 with "failure" at 5.
    for (const kpack::MessageOverride& o : v.messages) messages[{o.section, o.index}] = o.text;
    EXPECT_EQ(messages, (std::map<std::pair<uint32_t, uint32_t>, std::string>{
                            {{7, 31}, "Kaputt."}, {{8, 1}, "&Weiter >"}, {{6, 5}, "Fehler: %s"}}));

    const kpack::FileSpec& f = v.files[0];
    EXPECT_EQ(f.folderKind, uint32_t{kFontsFolder});
    EXPECT_EQ(f.strings[kRelativePath], "fonts\\x.ttf");
    // "shared-count", "self-register" and "compare-version" land in `flags`, with the OS bits, the
    // all-users menu bit and the run settings. "after-wizard" is stage 3.
    EXPECT_EQ(f.flags, uint32_t{kSharedCount | kSelfRegister | kCompareVersion | kOsWindowsNt4 |
                                kOsWindowsXp | kMenuAllUsers | (3u << kRunStageShift) |
                                kWaitForExit | kDeleteAfterRun | kAskBeforeRun | kRunCondition});
    // "read-only" and "registry-file" land in `moreFlags` instead.
    EXPECT_EQ(f.moreFlags, uint32_t{kSetReadOnly | kRegistryFile | 2u | (1u << 2)});
    EXPECT_EQ(f.compression, kpack::Compression::kBzip2);
    // Menu folders are joined with ';'. The desktop shortcut's name gets ".lnk" appended.
    EXPECT_EQ(f.strings[kMenuFolders], "A;B");
    EXPECT_EQ(f.strings[kDesktopShortcutName], "X on the desktop.lnk");
    EXPECT_EQ(f.strings[kRunArguments], "/s");
    EXPECT_EQ(f.iconIndex, 3);

    const kpack::FileSpec& log = v.files[1];
    // A "log-only" entry needs no source, and its custom folder is kept as written.
    EXPECT_TRUE(log.source.empty());
    EXPECT_EQ(log.folderKind, uint32_t{kCustomFolderKind});
    EXPECT_EQ(log.strings[kCustomFolder], "#Windows#\\Named");
}

TEST(ManifestReader, DefaultSequenceOffersVersionChoiceAndTheGivenTexts) {
    Manifest m = Parse(R"(
[product]
name = "Two"
[[variant]]
name = "One"
licence = "licence.txt"
[[variant]]
name = "Other"
information = "readme.txt"
)");
    // Two variants add the version page, 10, after welcome. A licence then adds page 2, and an
    // information file page 1.
    EXPECT_EQ(m.variants[0].record.pageSequence, (std::vector<uint8_t>{0, 10, 2, 3, 4, 5, 6}));
    EXPECT_EQ(m.variants[1].record.pageSequence, (std::vector<uint8_t>{0, 10, 1, 3, 4, 5, 6}));
    // Text files resolve against the base, like sources.
    EXPECT_EQ(m.variants[0].licenceFile.path, "/base/licence.txt");
}

// Every error names the place and says what is allowed.
TEST(ManifestReader, ErrorsNameLineColumnAndTheFix) {
    const std::string product = "[product]\nname = \"P\"\n";
    struct Case {
        std::string text;
        std::string where;
        std::string says;
    } cases[] = {
        {"[product]\nnmae = \"P\"\n",
         "kestrel.toml:2:1: ", "unknown key 'product.nmae' (did you mean 'name'?)"},
        {product + "[[variant]]\n[[variant.file]]\nsource = \"a\"\nfolder = \"instal\"\n",
         "kestrel.toml:6:10: ",
         "\"instal\" (did you mean \"install\"?); allowed: \"install\", \"windows\""},
        {product + "[[variant]]\n[[variant.file]]\nsource = \"a\"\nflags = [\"check-in-us\"]\n",
         "kestrel.toml:6:9: ", "did you mean \"check-in-use\"?"},
        {product + "[setup]\nunattended = \"yes\"\n",
         "kestrel.toml:4:14: ", "'setup.unattended' must be true or false, not a string"},
        {product + "[setup\n", "kestrel.toml:3:", "invalid TOML"},
        {"[[variant]]\n", "kestrel.toml:1:1: ", "needs a [product] table"},
        {product, "kestrel.toml:1:1: ", "at least one [[variant]]"},
        {product + "[[variant]]\n[[variant.file]]\ndestination = \"x\"\n",
         "kestrel.toml:4:1: ", "needs a 'source'"},
        {product + "[[variant]]\n[[variant.file]]\nsource = \"a\"\nfolder = \"custom\"\n",
         "kestrel.toml:4:1: ", "needs a 'custom-folder'"},
        {product + "[[variant]]\npages = "
                   "[\"welcome\",\"welcome\",\"welcome\",\"welcome\",\"welcome\",\"welcome\","
                   "\"welcome\",\"welcome\",\"welcome\",\"welcome\",\"welcome\",\"welcome\","
                   "\"welcome\",\"welcome\","
                   "\"end\"]\n",
         "kestrel.toml:4:9: ", "lists 15 pages; at most 14 fit"},
        {product + "[[variant]]\nmessages.genral.3 = \"x\"\n",
         "kestrel.toml:4:10: ", "unknown message section 'genral' (did you mean 'general'?)"},
        {product + "[[variant]]\nmessages.buttons.nxt = \"x\"\n",
         "kestrel.toml:4:18: ", "did you mean 'next'?"},
        {product + "[setup.button-bar]\ncolour = \"red\"\n",
         "kestrel.toml:4:10: ", "must be a colour \"#RRGGBB\" or \"system\", not \"red\""},
        {product + "[setup]\ninstalled-key = \"HKXX\\\\Software\"\n",
         "kestrel.toml:4:17: ", "must be a root (HKCR, HKCU, HKLM or HKU)"},
        {product + "[setup.window]\nwidth = 10\n",
         "kestrel.toml:4:9: ", "between 320 and 4096, not 10"},
    };
    // `rfind(where, 0) == 0` holds only when the message starts with the expected place.
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.text);
        EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

// The installer joins each destination to a folder it chose; none may lead out of
// it, whatever kind of entry it is, and the error points at the path as written.
TEST(ManifestReader, DestinationsStayInsideTheirFolder) {
    const std::string entry = "[product]\nname = \"P\"\n[[variant]]\n[[variant.file]]\n";
    struct Case {
        std::string lines;  // of the [[variant.file]] table, from line 5
        std::string where;  // "" = accepted
    } cases[] = {
        {"source = \"a.txt\"\ndestination = \"..\\\\x.txt\"\n", "kestrel.toml:6:15: "},
        {"source = \"../shared/a.txt\"\n", "kestrel.toml:5:10: "},
        {"source = \"a.txt\"\ndestination = \"C:\\\\x.txt\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"C:x.txt\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"/etc/x\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"dir\\\\\"\n", "kestrel.toml:6:15: "},
        {"destination = \"logs/../../x.log\"\nflags = [\"log-only\"]\n", "kestrel.toml:5:15: "},
        {"destination = \"\\\\x.pdf\"\nflags = [\"stay-in-setup-folder\"]\n",
         "kestrel.toml:5:15: "},
        {"source = \"a.txt\"\nflags = [\"copy-from-setup-folder\"]\ndestination = \"a\\\\\\\\b\"\n",
         "kestrel.toml:7:15: "},
        {"source = \"a.txt\"\ndestination = \"a\\\\ ..\\\\b\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"...\"\n", "kestrel.toml:6:15: "},
        {"source = \"a.txt\"\ndestination = \"a..b\\\\.hidden\"\n", ""},
        {"source = \"./files/a.txt\"\n", ""},
    };
    // The kinds covered are sources, plain destinations, log-only, "stay-in-setup-folder" and
    // "copy-from-setup-folder" entries. Each must stay inside its folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string message = ErrorOf(entry + c.lines);
        if (c.where.empty()) {
            EXPECT_EQ(message, "(no error)");
            continue;
        }
        EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
        EXPECT_NE(message.find("must be a path inside the target folder"), std::string::npos)
            << message;
    }
    // Column 20 is the opening quote: "uninstaller-name" is 16 characters, then a space, '=' and a
    // space.
    const std::string uninstaller = ErrorOf(
        "[product]\nname = \"P\"\n[setup]\nuninstaller-name = "
        "\"..\\\\Uninstall.exe\"\n[[variant]]\n");
    EXPECT_EQ(uninstaller.rfind("kestrel.toml:4:20: 'uninstaller-name'", 0), 0u) << uninstaller;
    // The uninstaller takes its own folder for the installation folder.
    const std::string below = ErrorOf(
        "[product]\nname = \"P\"\n[setup]\nuninstaller-name = "
        "\"bin\\\\Uninstall.exe\"\n[[variant]]\n");
    EXPECT_EQ(below.rfind("kestrel.toml:4:20: 'uninstaller-name'", 0), 0u) << below;
    EXPECT_NE(below.find("without a sub-folder"), std::string::npos) << below;
}

// Data for the uninstaller needs an uninstaller; the product name names a
// registry key.
TEST(ManifestReader, UninstallSettingsThatCannotWorkAreRefusedWhereWritten) {
    // Each case's error is matched from the start of the message only.
    struct Case {
        std::string manifest;
        std::string error;  // the message's start; "" = accepted
    } cases[] = {
        {"[product]\nname = \"P\"\n[setup]\nuninstaller-texts = \"t.txt\"\n[[variant]]\n",
         "kestrel.toml:4:21: 'setup.uninstaller-texts' needs 'setup.uninstaller'"},
        {"[product]\nname = \"P\"\n[setup]\nplugin-data = \"d.txt\"\n[[variant]]\n",
         "kestrel.toml:4:15: 'setup.plugin-data' needs 'setup.plugin'"},
        {"[product]\nname = \"P\"\n[[variant]]\nuninstall-data = \"d.bin\"\n",
         "kestrel.toml:4:18: 'variant.uninstall-data' needs 'setup.uninstaller'"},
        {"[product]\nname = \"P\"\n[[variant]]\nproduct-name = \"A\\\\B\"\n",
         "kestrel.toml:3:1: 'variant.product-name' (or [product] name) names a registry key"},
        {"[product]\nname = \"" + std::string(256, 'n') + "\"\n[[variant]]\n",
         "kestrel.toml:3:1: 'variant.product-name'"},
        {"[product]\nname = \"P\"\n[setup]\nuninstaller = \"u.exe\"\nuninstaller-texts = "
         "\"t.txt\"\n[[variant]]\nproduct-name = \"\"\nuninstall-data = \"d.bin\"\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        const std::string message = ErrorOf(c.manifest);
        // An empty error means accepted. The last case gives the uninstaller its texts and data
        // with an empty product name, and must parse.
        if (c.error.empty())
            EXPECT_EQ(message, "(no error)");
        else
            EXPECT_EQ(message.rfind(c.error, 0), 0u) << message;
    }
}

}  // namespace
