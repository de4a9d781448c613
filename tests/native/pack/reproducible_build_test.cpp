// Builds under SOURCE_DATE_EPOCH: two checkouts of one product, at different
// paths, written in a different order at different times, must give the same
// setup program byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/native/pack/pe_fixture.h"
#include "tests/native/pack/test_folder.h"

namespace {

using kpack::Bytes;

const char kManifest[] =
    "[product]\nname = \"Repro\"\nversion = \"1.0\"\n"
    "[[variant]]\n"
    "[[variant.file]]\nsource = \"dist\"\n"
    "[[variant.file]]\nsource = \"docs/*.txt\"\n"
    "[[variant.file]]\nsource = \"big.dat\"\ncompression = \"zlib\"\n";

const long long kSourceDate = 1700000000;  // 2023-11-14 22:13:20 UTC

struct SourceFile {
    std::string path;
    std::string content;
};

// Enough members for a folder and a pattern, and one member large enough to be
// compressed in several blocks at once (more than kWholeMemberLimit).
std::vector<SourceFile> ProductFiles() {
    std::string big;
    for (int i = 0; big.size() < (9u << 20); ++i)
        big += "line " + std::to_string(i * 7919 % 100003) + " of the large member\n";
    return {{"dist/app.exe", "program"},
            {"dist/lib/one.dll", "library one"},
            {"dist/lib/two.dll", "library two"},
            {"dist/data/a.cfg", "a=1"},
            {"docs/readme.txt", "read me"},
            {"docs/licence.txt", "licence"},
            {"big.dat", big}};
}

void SetModified(const std::string& path, time_t when) {
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// One checkout of the product: its files written in the given order, each
// dated `firstTime` plus its place in that order (minutes apart), and a stub
// with the runtime's uninstaller beside it.
void Checkout(const TestFolder& folder, const std::vector<size_t>& order, time_t firstTime) {
    const std::vector<SourceFile> files = ProductFiles();
    folder.Write("kestrel.toml", kManifest);
    ASSERT_EQ(order.size(), files.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string path = folder.Write(files[order[k]].path, files[order[k]].content);
        SetModified(path, firstTime + static_cast<time_t>(k) * 60);
    }
    folder.WriteBytes("bin/stub.exe", RuntimeLikeStub());
    folder.WriteBytes("bin/kestrel-uninstall.exe", MinimalPe(PeFixture{}));
}

// Runs kestrel-pack build in `folder` with `environment` set before it
// ("" for none); returns its exit code and leaves its stderr in folder/err.txt.
int Build(const TestFolder& folder, const std::string& environment) {
    const std::string command = environment + " '" + KPACK_TOOL + "' build '" +
                                folder.Path("kestrel.toml") + "' --stub '" +
                                folder.Path("bin/stub.exe") + "' -o '" + folder.Path("setup.exe") +
                                "' >/dev/null 2>'" + folder.Path("err.txt") + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Inspect(const TestFolder& folder) {
    const std::string out = folder.Path("inspect.txt");
    const std::string command = std::string("'") + KPACK_TOOL + "' inspect '" +
                                folder.Path("setup.exe") + "' >'" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const Bytes text = ReadBytes(out);
    return std::string(text.begin(), text.end());
}

class ReproducibleBuild : public ::testing::Test {
  protected:
    void SetUp() override {
        // The first checkout dated after the source date, file after file;
        // the second a year later still, written back to front.
        Checkout(first_, {0, 1, 2, 3, 4, 5, 6}, kSourceDate + 86400);
        Checkout(second_, {6, 5, 4, 3, 2, 1, 0}, kSourceDate + 366 * 86400);
    }
    TestFolder first_, second_;
};

TEST_F(ReproducibleBuild, TwoCheckoutsGiveTheSameBytesUnderASourceDate) {
    const std::string date = "SOURCE_DATE_EPOCH=" + std::to_string(kSourceDate);
    ASSERT_EQ(Build(first_, date), 0);
    ASSERT_EQ(Build(second_, date), 0);
    const Bytes a = ReadBytes(first_.Path("setup.exe")), b = ReadBytes(second_.Path("setup.exe"));
    ASSERT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the setup programs differ";
    EXPECT_NE(Inspect(first_).find("2023-11-14 22:13:20 UTC"), std::string::npos)
        << "times after the source date are stored as the source date";

    // Without a source date the files' own times go in, so the checkouts differ:
    // the comparison above is not passing for want of anything to compare.
    ASSERT_EQ(Build(second_, "env -u SOURCE_DATE_EPOCH"), 0);
    EXPECT_FALSE(ReadBytes(second_.Path("setup.exe")) == a);
}

// Clamping, not setting: a file last changed before the source date keeps its
// own date, so that the installed file still shows it.
TEST_F(ReproducibleBuild, OlderFilesKeepTheirOwnTimes) {
    first_.Write("big.dat", "small this time");
    SetModified(first_.Path("big.dat"), kSourceDate + 60);
    SetModified(first_.Path("docs/readme.txt"), kSourceDate - 86400);
    ASSERT_EQ(Build(first_, "SOURCE_DATE_EPOCH=" + std::to_string(kSourceDate)), 0);
    const std::string listing = Inspect(first_);
    EXPECT_NE(listing.find("2023-11-13 22:13:20 UTC"), std::string::npos) << listing;
    EXPECT_NE(listing.find("2023-11-14 22:13:20 UTC"), std::string::npos) << listing;
}

TEST_F(ReproducibleBuild, AMalformedSourceDateIsRefusedAndWritesNothing) {
    for (const char* value : {"yesterday", "-5", "1.5", "17000000000000"}) {
        EXPECT_EQ(Build(first_, std::string("SOURCE_DATE_EPOCH='") + value + "'"), 1) << value;
        const Bytes err = ReadBytes(first_.Path("err.txt"));
        EXPECT_NE(std::string(err.begin(), err.end()).find("SOURCE_DATE_EPOCH must be a number"),
                  std::string::npos)
            << value;
        EXPECT_EQ(first_.Listing().find("setup"), std::string::npos)
            << value << ": no output and no temp file";
    }
}

}  // namespace
