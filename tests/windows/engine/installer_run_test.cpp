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
        kpack::FileEntryInput& big = product.Add("data\\big.bin", RandomBytes(300000, 5), kpack::Method::kBzip2);
        if (c.corrupt) product.archive[big.archiveOffset + 5000] ^= 0xFF;
        std::string setup = wintest::WriteSetup(std::string(c.name) + "-setup.exe", product.Package());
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
