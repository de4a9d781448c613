/*
 * Builds packages with kestrel-pack from inline manifests, writes them to a file and runs
 * kpack::InspectPackage on it, judging the text report by phrases it must contain and the result,
 * 0 for a complete package and 1 otherwise. The fixture's SetUp builds one two-variant package
 * whose first variant sets many per-file options, so one report shows most decoded fields. Other
 * tests damage or cut that package, add uninstaller sections and variant uninstall data, inspect
 * an installed uninstaller with its removal log, or pack a vendor's DLL.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"

namespace {

using kpack::Bytes;

class Inspector : public ::testing::Test {
  protected:
    // readme.txt is listed in both variants, so the second variant's entry is expected to share
    // the first one's data; tool.exe goes to a custom folder.
    void SetUp() override {
        folder_.Write("readme.txt", std::string(3000, 'r'));
        folder_.Write("tool.exe", "MZ tool");
        package_ =
            kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Inspected"
[setup]
unattended = true
[[variant]]
name = "Standard"
flags = ["folder-editable"]
[[variant.file]]
source = "readme.txt"
flags = ["only-if-absent", "read-only"]
os = ["xp"]
menu-shortcut = { name = "Read me", folders = ["start-menu/Docs", "programs"], show = "minimized" }
[[variant.file]]
source = "tool.exe"
folder = "custom"
custom-folder = "#Windows#\\Tools"
[[variant]]
name = "Copy"
[[variant.file]]
source = "readme.txt"
)",
                                                                             folder_.path())));
    }
    // Each call overwrites inspected.pkg, so the fixture's package and its damaged copies can be
    // inspected in turn from one folder.
    int Inspect(const Bytes& bytes, std::string* output) {
        const std::string path = folder_.WriteBytes("inspected.pkg", bytes);
        std::ostringstream out;
        int rc = kpack::InspectPackage(path, out);
        *output = out.str();
        return rc;
    }

    TestFolder folder_;
    Bytes package_;
};

TEST_F(Inspector, DescribesEveryPartOfAGoodPackage) {
    std::string out;
    ASSERT_EQ(Inspect(package_, &out), 0) << out;
    // Among these lines, "file-times" appears though the manifest never names it, and the menu
    // folders read back in another order than the manifest gave them.
    for (const char* expected : {
             "marker at offset 1020",
             "0x1435 configuration",
             "flags: unattended",
             "0x143E variant texts",
             "flags: folder-editable\n",
             "pages: welcome version folder confirmation progress end",
             "7.0 \"Inspected Setup\"",
             "8.1 \"&Next >\"",
             "[0] \"readme.txt\"",
             "flags: file-times only-if-absent",
             "os: xp\n",
             "more flags: read-only",
             "menu shortcut: \"Read me.lnk\"",
             "menu folders: \";#Start Menu#\\\\Docs\"",
             "menu-shortcut folders = [\"programs\", \"start-menu/Docs\"]",
             "menu show minimized",
             "folder custom",
             "custom folder: \"#Windows#\\\\Tools\"",
             "data: shared with variant 0 entry 0",
             "archive check: 2 stored members decoded, 0 entries with bad data",
             "verdict: complete",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;
}

TEST_F(Inspector, ReportsDamageWithoutCrashing) {
    // The archive runs to the end of the package file, so cuts and flips near archiveEnd land in
    // archive members.
    const size_t archiveEnd = package_.size();
    struct Case {
        const char* name;
        std::function<Bytes(Bytes)> damage;
        const char* says;
    } cases[] = {
        {"cut inside the archive",
         [&](Bytes b) {
             b.resize(archiveEnd - 5);
             return b;
         },
         "verdict: INCOMPLETE"},
        {"cut inside the chunk stream",
         [](Bytes b) {
             // 1300 bytes keeps the marker at 1020 but ends inside the chunks that follow it.
             b.resize(1300);
             return b;
         },
         "DAMAGED"},
        {"no marker",
         [](Bytes b) {
             b[1020] = 'x';
             return b;
         },
         "DAMAGED: no package marker"},
        {"empty file", [](Bytes) { return Bytes{}; }, "DAMAGED: no package marker"},
        {"corrupt compressed chunk",
         [](Bytes b) {
             // Forty bytes from 1026 + 20 on are scrambled to damage a compressed chunk's data.
             for (int i = 0; i < 40; ++i) b[1026 + 20 + i] ^= 0x5A;
             return b;
         },
         "DAMAGED"},
        {"corrupt archive member",
         [&](Bytes b) {
             b[archiveEnd - 3] ^= 0xFF;
             return b;
         },
         "DAMAGED: variant"},
        {"huge chunk size",
         [](Bytes b) {
             // A size near 2 GB must lead to a damage report, not a read of that many bytes.
             WriteU32(&b[1026 + 4], 0x7FFFFFF0u);
             return b;
         },
         "DAMAGED"},
    };
    // With no SCOPED_TRACE, each failure message carries the case name and the report.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Inspect(c.damage(package_), &out), 1) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << "\n" << out;
    }
}

// The uninstaller's data is shown section by section (its texts, then the
// end record kestrel-pack writes), and so is each variant's uninstall data.
TEST_F(Inspector, DecodesTheUninstallerSectionsAndTheVariantUninstallData) {
    folder_.WriteBytes("uninst.exe", MinimalPe(PeFixture{}));  // the installer takes only a program
    folder_.Write("texts.txt", "Remove the product?");
    // The explicit length 3 keeps the bytes exact, which the expected dump "01 02 03" checks.
    folder_.Write("data.bin", std::string("\x01\x02\x03", 3));
    const Bytes package =
        kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Inspected"
[setup]
uninstaller = "uninst.exe"
uninstaller-texts = "texts.txt"
[[variant]]
uninstall-data = "data.bin"
[[variant]]
product-name = ""
)",
                                                                         folder_.path())));
    std::string out;
    ASSERT_EQ(Inspect(package, &out), 0) << out;
    // The second variant's empty product-name shows as "product: none", and its uninstaller reuses
    // the first one's sections; 19 bytes is the length of "Remove the product?".
    for (const char* expected : {
             "0x1445 uninstall data",
             "uninstall data of variant 0, appended to the uninstaller it installs\n"
             "    section 0x123A variant uninstall data, flags 0x0, 3 bytes: 01 02 03\n",
             "product: none",
             "variant 0 uninstaller \"Uninstall.exe\": the program, then\n"
             "    section 0x1234 uninstaller texts, flags 0x0, 19 bytes: \"Remove the product?\"\n"
             "    section 0x7F7F end record, flags 0x0, 0 bytes\n",
             "variant 1 uninstaller \"Uninstall.exe\": the same sections",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;
}

// An installed uninstaller: its sections, then what it would remove, last
// installed first, with each file's flags;
// a log it would refuse is said to be so, for the same reason.
TEST_F(Inspector, DecodesTheLogOfAnInstalledUninstaller) {
    using namespace logbytes;
    // Three files and one shortcut make the four items of the expected removal list, shown in
    // reverse of their logging order: the shortcut first, app.exe last.
    const Bytes log =
        Join({Section(kSectionUninstallTexts, 0, {'T'}),
              FilesSection({{".", "app.exe", 0},
                            {"C:\\Windows\\Fonts", "k.ttf", kLoggedFont},
                            {".\\bin", "s.dll", kLoggedSharedCount | kLoggedSelfRegister}}),
              ShortcutsSection({{1, "C:\\Menu\\Hello\\Tools", "App.lnk"}}),
              Section(kSectionVariantUninstall, 0, {1, 2, 3})});
    Bytes installed = MinimalPe(PeFixture{});
    installed.insert(installed.end(), log.begin(), log.end());
    // unfinished is copied before the end record is appended and gets EndRecord(0) instead; the
    // default record reads back as flags 2 and a complete log, the zero one as not complete.
    Bytes unfinished = installed;
    const Bytes end = EndRecord(), packageEnd = EndRecord(0);
    installed.insert(installed.end(), end.begin(), end.end());
    unfinished.insert(unfinished.end(), packageEnd.begin(), packageEnd.end());

    std::string out;
    ASSERT_EQ(Inspect(installed, &out), 0) << out;
    for (const char* expected : {
             "installed uninstaller: program ",
             ": 0x1235 installed files, flags 0, ",
             ": 0x7f7f end record, flags 2, 0 bytes (log complete)\n",
             "removal, last installed first (4 items):\n"
             "  shortcut C:\\Menu\\Hello\\Tools\\App.lnk\n"
             "  file .\\bin\\s.dll [shared count, self-registered]\n"
             "  file C:\\Windows\\Fonts\\k.ttf [font]\n"
             "  file .\\app.exe\n",
             "1 section(s) the uninstaller does not act on",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;

    // The unfinished log gives result 1, is reported as damaged, and leaves nothing to remove.
    ASSERT_EQ(Inspect(unfinished, &out), 1) << out;
    EXPECT_NE(out.find("(log not complete)"), std::string::npos) << out;
    EXPECT_NE(out.find("DAMAGED: "), std::string::npos) << out;
    EXPECT_NE(out.find("the uninstaller removes nothing"), std::string::npos) << out;
    // A bare program is neither a package nor an uninstaller.
    ASSERT_EQ(Inspect(MinimalPe(PeFixture{}), &out), 1);
    EXPECT_NE(out.find("no package marker"), std::string::npos) << out;
}

// Every cut of a package must give an answer, never a crash or a hang.
TEST_F(Inspector, AnyTruncationIsReportedAsNotComplete) {
    // Cuts at every 97th size from 0 up, never the full size, sample offsets across the marker,
    // chunks and archive without a run per byte, and each must return 1.
    for (size_t size = 0; size < package_.size(); size += 97) {
        std::string out;
        EXPECT_EQ(Inspect(Bytes(package_.begin(), package_.begin() + size), &out), 1) << size;
    }
}

// inspect on a package with a vendor's DLL: the processor the DLL was built
// for (or why the installer would refuse to load it), its exported ordinals
// with what each is for, and how many bytes of data go with it.
TEST_F(Inspector, TellsADllsProcessorEntryPointsAndDataSize) {
    // Each case packs a different hooks.dll with the same manifest, and the listing names each
    // exported ordinal with its role, or none.
    struct Case {
        const char* name;
        bool library, pe64;
        std::vector<uint16_t> ordinals;
        const char* shown;
    } cases[] = {
        {"i686",
         true,
         false,
         {1, 5, 9, 12},
         "    library for i686\n    hooks exported: 1 loaded, 5 destination, 9 folder check\n"},
        {"x86_64",
         true,
         true,
         {3},
         "    library for x86_64\n    hooks exported: 3 install start\n"},
        {"no hooks", true, false, {}, "    library for i686\n    hooks exported: none\n"},
    };
    // "veto-start" is 10 characters, the 10 bytes of data expected below.
    folder_.Write("data.txt", "veto-start");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeFixture f;
        f.library = c.library;
        f.pe64 = c.pe64;
        f.exportOrdinals = c.ordinals;
        folder_.WriteBytes("hooks.dll", MinimalPe(f));
        // plugin-data is packed as the chunk the report lists as 0x1446 extension data.
        const Bytes package = kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(
            "[product]\nname = \"P\"\n[setup]\nplugin = \"hooks.dll\"\nplugin-data = "
            "\"data.txt\"\n[[variant]]\n[[variant.file]]\nsource = \"readme.txt\"\n",
            folder_.path())));
        std::string out;
        ASSERT_EQ(Inspect(package, &out), 0) << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_NE(out.find("0x1446 extension data"), std::string::npos) << out;
        EXPECT_NE(out.find("  10 bytes of data for the DLL\n"), std::string::npos)
            << out;
    }
}

}  // namespace
