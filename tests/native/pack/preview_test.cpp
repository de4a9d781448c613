// kestrel-pack preview: the pages a setup program's wizard shows, the preview
// copies that show one of them, and the clear refusal when a tool is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/package_builder.h"
#include "tools/pack/pack.h"
#include "tools/pack/page_preview.h"
#include "tools/pack/preview_package.h"

namespace {

using kpack::Bytes;
using kpack::PreviewPage;

// Two variants: the first with the default pages (a licence among them), the
// second with its own short sequence.
std::string TwoVariantPackage(const TestFolder& folder) {
    folder.Write("a.txt", "A");
    folder.Write("licence.txt", "Agree or leave.");
    const std::string manifest = folder.Write("kestrel.toml", R"(
[product]
name = "Preview"
[[variant]]
name = "First"
licence = "licence.txt"
[[variant.file]]
source = "a.txt"
destination = "a.txt"
[[variant]]
name = "Second"
pages = ["welcome", "end"]
[[variant.file]]
source = "a.txt"
destination = "b.txt"
)");
    const std::string output = folder.Path("setup.pkg");
    // The package is built from the parsed manifest with an empty second argument and written to
    // setup.pkg, whose path is returned for the tests to reopen.
    kpack::WritePackageFile(output, kpack::BuildPackage(kpack::ReadManifestFile(manifest), {}));
    return output;
}

TEST(PagePreview, EveryPageOfEveryVariantIsListedInItsOrder) {
    TestFolder folder;
    const std::vector<PreviewPage> pages = kpack::ListPreviewPages(TwoVariantPackage(folder));
    std::vector<std::pair<int, int>> seen;
    // The variant index is paired with each page type, so a page listed under the wrong variant or
    // out of order changes the vector.
    for (const PreviewPage& p : pages) seen.push_back({p.variant, p.pageType});
    // Variant 0 gets seven default pages, including the licence page its licence key adds; variant
    // 1 gets only the two pages its pages list names.
    const std::vector<std::pair<int, int>> expected = {
        {0, kPageWelcome}, {0, kPageVersionChoice}, {0, kPageLicence},
        {0, kPageFolder},  {0, kPageConfirmation},  {0, kPageProgress},
        {0, kPageEnd},     {1, kPageWelcome},       {1, kPageEnd}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(pages.front().variantName, "First");
    EXPECT_EQ(pages.back().variantName, "Second");
}

TEST(PagePreview, APreviewCopyLeadsWithOneRecordKeepsEveryChunkAndDropsTheArchive) {
    TestFolder folder;
    const std::string path = TwoVariantPackage(folder);
    const ReadPackage original = ReadPackageFile(path);
    // The original must carry an archive, or the zero archive length checked at 176 would prove
    // nothing.
    ASSERT_GT(original.archiveLength, 0u);

    // The first preview is built from the original package; the second is built from the first
    // preview, not from the original.
    const std::string first = folder.WriteBytes(
        "preview1.pkg", kpack::BuildPreviewSetup(path, PreviewPage{1, kPageEnd, "Second"}));
    // A preview of a preview replaces the record rather than adding one.
    const std::string second = folder.WriteBytes(
        "preview2.pkg", kpack::BuildPreviewSetup(first, PreviewPage{0, kPageLicence, "First"}));
    struct Case {
        std::string path;
        Bytes record;
    } cases[] = {{first, {kPageEnd, 0, 1, 0}}, {second, {kPageLicence, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ReadPackage preview = ReadPackageFile(c.path);
        ASSERT_TRUE(preview.endRecordFound);
        // The package still starts at the same place in the file.
        EXPECT_EQ(preview.streamStart, original.streamStart);
        EXPECT_EQ(preview.archiveLength, 0u);
        EXPECT_TRUE(original.sealed);
        EXPECT_FALSE(preview.sealed) << "the digest of the archive it drops";
        // For the second preview, adding a record instead of replacing it would make this original
        // size plus two.
        ASSERT_EQ(preview.chunks.size(), original.chunks.size() + 1);
        EXPECT_EQ(preview.chunks[0].id, kChunkPagePreview);
        EXPECT_EQ(preview.chunks[0].body, c.record);
        // After the preview record, the chunks keep the original order, ids and bodies.
        for (size_t i = 0; i < original.chunks.size(); ++i) {
            EXPECT_EQ(preview.chunks[i + 1].id, original.chunks[i].id);
            EXPECT_EQ(preview.chunks[i + 1].body, original.chunks[i].body);
        }
    }
}

TEST(PagePreview, AFileWithoutAPackageIsRefused) {
    TestFolder folder;
    // Four thousand bytes of 'x' contain no package, so both calls must refuse it.
    const std::string path = folder.Write("plain.exe", std::string(4096, 'x'));
    EXPECT_THROW(kpack::ListPreviewPages(path), kpack::PackError);
    EXPECT_THROW(kpack::BuildPreviewSetup(path, PreviewPage{0, 0, ""}), kpack::PackError);
    // A path that does not exist is also reported as a PackError and not as another kind of
    // exception.
    EXPECT_THROW(kpack::ListPreviewPages(folder.Path("missing.exe")), kpack::PackError);
}

TEST(PagePreview, AMissingToolIsNamedWithWhatToDo) {
    // The exists lambda answers from this set rather than from the disk, so the results do not
    // depend on the host's sockets or files.
    const std::set<std::string> present = {"/tmp/.X11-unix/X99", "/c/capture.exe"};
    auto exists = [&](const std::string& p) { return present.count(p) != 0; };
    struct Case {
        kpack::PreviewTools tools;
        std::string says;  // "" when nothing is missing
    } cases[] = {
        {{"", ":99", "/c/capture.exe"}, "Wine is missing"},
        {{"wine", "", "/c/capture.exe"}, "no X server: DISPLAY is not set"},
        {{"wine", ":7.0", "/c/capture.exe"}, "no X server answers on DISPLAY=:7.0"},
        {{"wine", ":99", "/c/other.exe"}, "kestrel_page_pictures.exe is missing"},
        {{"wine", ":99", ""}, "kestrel_page_pictures.exe is missing"},
        {{"wine", ":99.0", "/c/capture.exe"}, ""},
        {{"wine", "otherhost:0", "/c/capture.exe"}, ""},
    };
    // ":7.0" has no socket in the set, while ":99.0" matches X99 once its screen number is
    // dropped; a display with a host name such as "otherhost:0" is not checked against local
    // sockets. An empty or unknown capture path reports the capture program as missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tools.wine + " " + c.tools.display + " " + c.tools.capture);
        const std::string missing = kpack::MissingPreviewTool(c.tools, exists);
        // An empty expectation requires no message at all; otherwise the message only has to
        // contain the expected words.
        if (c.says.empty())
            EXPECT_EQ(missing, "");
        else
            EXPECT_NE(missing.find(c.says), std::string::npos) << missing;
    }
}

TEST(PagePreview, TheCommandSaysWhenWineOrTheXServerIsMissing) {
    TestFolder folder;
    const std::string setup = TwoVariantPackage(folder);
    struct Case {
        std::string environment;
        std::string says;
    } cases[] = {
        {"env -u KESTREL_WINE PATH=/nonexistent DISPLAY=:99", "Wine is missing"},
        {"env -u DISPLAY KESTREL_WINE=/bin/true", "no X server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string err = folder.Path("err.txt");
        // The real tool runs in a shell with a changed environment and its stderr sent to a file.
        // PATH=/nonexistent keeps Wine from being found on PATH; setting KESTREL_WINE in the
        // second case gets past the Wine check, so the missing DISPLAY is what gets reported.
        const std::string command = c.environment + " '" + KPACK_TOOL + "' preview '" + setup +
                                    "' --out '" + folder.Path("pictures") + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // An exit by signal is mapped to -1, so only a normal exit with status 1 passes.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
        const Bytes text = ReadBytes(err);
        EXPECT_NE(std::string(text.begin(), text.end()).find(c.says), std::string::npos);
        // The refusal comes before any output is made, so the pictures folder must not exist.
        EXPECT_FALSE(std::filesystem::exists(folder.Path("pictures")));
    }
}

}  // namespace
