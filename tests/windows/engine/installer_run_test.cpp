// The whole installer program on the unattended road: what it installs and
// the exit code it returns.
#include "tests/windows/engine/engine_fixture.h"

#include "tests/windows/test_support.h"

using namespace enginetest;

namespace {

TEST(InstallerRun, AnUnattendedInstallerInstallsItsFilesAndExitsWithTheErrorState) {
    const std::string folder = wintest::TestFolder() + "installed";
    struct Case {
        const char* name;
        bool corrupt;
        DWORD exitCode;
    } cases[] = {{"good", false, 0}, {"corrupt", true, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "-" + c.name + "\\";
        Product product(target);
        product.Add("readme.txt", Content("Hello"));
        kpack::FileEntryInput& big =
            product.Add("data\\big.bin", RandomBytes(300000, 5), kpack::Method::kBzip2);
        if (c.corrupt) product.archive[big.archiveOffset + 5000] ^= 0xFF;
        std::string setup =
            wintest::WriteSetup(std::string(c.name) + "-setup.exe", product.Package());
        EXPECT_EQ(wintest::RunToEnd(setup), c.exitCode);
        EXPECT_EQ(ReadBytes(target + "readme.txt"), Content("Hello"));
        if (c.corrupt) {
            EXPECT_EQ(Names(target + "data"), std::vector<std::string>{});
        } else {
            EXPECT_EQ(ReadBytes(target + "data\\big.bin"), RandomBytes(300000, 5));
        }
    }
}

}  // namespace

namespace {

// A package whose downloaded parts cannot be fetched (here: it names no
// location) fails with error 16 before anything is installed, never half
// installed with success; the parts are fetched before the first file.
TEST(InstallerRun, APartThatCannotBeFetchedStopsTheRunBeforeAnythingIsInstalled) {
    struct Case {
        const char* name;
        void (*change)(Product&, kpack::FileEntryInput&);
        bool failed;
    } cases[] = {
        {"plain files", [](Product&, kpack::FileEntryInput&) {}, false},
        {"a menu shortcut",
         [](Product&, kpack::FileEntryInput& e) { e.strings[kMenuShortcutName] = "App"; }, false},
        {"a desktop shortcut",
         [](Product&, kpack::FileEntryInput& e) { e.strings[kDesktopShortcutName] = "App"; },
         false},
        {"a downloaded file", [](Product&, kpack::FileEntryInput& e) { e.flags |= kDownloaded; },
         true},
        {"a patch whose source is downloaded",
         [](Product& p, kpack::FileEntryInput& e) {
             e.kind = kKindPatch;
             e.dataIndex = 2;
             // Not for any system: only the patch that needs it asks for the download.
             kpack::FileEntryInput source = e;
             source.kind = kKindFile;
             source.flags = kDownloaded;
             source.strings[kRelativePath] = "old-app.exe";
             p.AddRecord(source);  // `e` is not used after this
         },
         true},
    };
    const std::string folder = wintest::TestFolder() + "unfetched";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = folder + "-" + std::to_string(index++) + "\\";
        Product product(target);
        product.Add("first.txt", Content("first"));
        c.change(product, product.Add("app.exe", Content("app")));
        std::string setup =
            wintest::WriteSetup("unfetched-" + std::to_string(index) + ".exe", product.Package());
        EXPECT_EQ(wintest::RunToEnd(setup), c.failed ? 16u : 0u);
        EXPECT_EQ(Exists(target + "first.txt"), !c.failed);
    }
}

}  // namespace
