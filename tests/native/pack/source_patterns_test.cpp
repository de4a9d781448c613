// Folders and patterns as sources: what a pattern matches, what the root,
// exclusions and destination folder make of the matches, and the errors an
// author sees, over a small staging tree.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "package/record_layout.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/manifest_reader.h"
#include "tools/pack/pack.h"
#include "tools/pack/source_patterns.h"

namespace {

using kpack::FileSpec;
using kpack::Manifest;

// A single star and '?' stay within one folder, while "**" also spans folders, including none.
// Patterns may use either separator. On non-Windows builds the case of letters counts.
TEST(SourcePatterns, NamesMatchWithinAFolderAndDoubleStarsAcrossFolders) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    // "*a*b" against "xaaYb" only matches if the first star gives back characters and the second
    // 'a' is tried. "*" must not match an empty path.
    const Case cases[] = {
        {"*.txt", "a.txt", true},
        {"*.txt", "docs/a.txt", false},  // one star stays in its folder
        {"**/*.txt", "a.txt", true},     // ** may stand for no folder
        {"**/*.txt", "docs/guide/a.txt", true},
        {"docs/**", "docs/guide/a.txt", true},
        {"docs/**/a.txt", "docs/a.txt", true},
        {"docs/**/a.txt", "other/a.txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a/c", false},  // ? is no folder separator either
        {"*a*b", "xaaYb", true},
        {"*a*b", "xaaYbc", false},
        {"bin\\*.dll", "bin/core.dll", true},  // either separator in a pattern
        {"*", "", false},
        {"**", "anything/at/all", true},
#ifndef _WIN32
        {"*.TXT", "a.txt", false},  // the case of the file system
#endif
    };
    // The pattern and the path both go into the failure message, so a failing row identifies
    // itself.
    for (const Case& c : cases)
        EXPECT_EQ(kpack::MatchesPattern(c.pattern, c.path), c.matches)
            << c.pattern << " against " << c.path;
}

// A fixture with a small staging tree under dist. It includes a hidden file and two docs
// sub-folders, so exclusions and double stars have something to tell apart.
class PatternTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each file's content is its own path, which lets Relative check that a match really
        // points at the file its relative path names.
        for (const char* file : {"dist/app.exe", "dist/readme.txt", "dist/bin/core.dll",
                                 "dist/bin/core.pdb", "dist/docs/guide/intro.txt",
                                 "dist/docs/internal/notes.txt", "dist/.version"})
            folder_.Write(file, file);
    }

    // Expands the pattern against the tree and returns the relative paths in the order the
    // expansion gives them. For each match it also checks that the content of m.path ends with
    // m.relative.
    std::vector<std::string> Relative(const kpack::SourcePattern& pattern) const {
        std::vector<std::string> out;
        for (const kpack::PatternMatch& m : kpack::ExpandSourcePattern(folder_.path(), pattern)) {
            // Each file holds its own path below the tree.
            const kpack::Bytes content = ReadBytes(m.path);
            const std::string text(content.begin(), content.end());
            // std::min guards the substr call for content shorter than the relative path. The tail
            // is compared because the root can make the relative path a suffix of the written
            // path, as with "core.dll" for "dist/bin/core.dll".
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), m.relative.size())),
                      m.relative);
            out.push_back(m.relative);
        }
        return out;
    }

    // Expansion reports its problems as std::invalid_argument. Manifest parsing reports them as
    // PackError, which is why this is a separate ErrorOf from ParseError.
    std::string ErrorOf(const kpack::SourcePattern& pattern) const {
        try {
            kpack::ExpandSourcePattern(folder_.path(), pattern);
        } catch (const std::invalid_argument& error) { return error.what(); }
        return "(no error)";
    }

    // Sources are resolved against the fixture folder, so manifest patterns see the same tree as
    // ExpandSourcePattern.
    Manifest ParseHere(const std::string& files) const {
        return kpack::ParseManifest("[product]\nname = \"P\"\n[[variant]]\n" + files,
                                    folder_.path(), "kestrel.toml");
    }

    // Returns "(no error)" when the manifest parses, so a manifest that should have been refused
    // fails the substring check.
    std::string ParseError(const std::string& files) const {
        try {
            ParseHere(files);
        } catch (const kpack::PackError& error) { return error.what(); }
        return "(no error)";
    }

    TestFolder folder_;
};

TEST_F(PatternTree, MatchesAreRelativeToTheRootAndSortedWithExclusionsLeftOut) {
    using V = std::vector<std::string>;
    // A folder stands for everything below it, hidden files included; the
    // order is that of the relative paths, whatever the directory's.
    const V all = {".version",         "app.exe",  "bin/core.dll", "bin/core.pdb",
                   "docs/guide/intro.txt", "docs/internal/notes.txt", "readme.txt"};
    EXPECT_EQ(Relative({"dist", "", {}}), all);
    EXPECT_EQ(Relative({"dist/**", "", {}}), all);
    EXPECT_EQ(Relative({"dist/**/*.txt", "", {}}),
              (V{"docs/guide/intro.txt", "docs/internal/notes.txt", "readme.txt"}));
    // A name without a folder is left out in every folder; one with a folder
    // is matched against the whole path below the root.
    EXPECT_EQ(Relative({"dist/**", "", {"*.pdb", "docs/internal/**", ".*"}}),
              (V{"app.exe", "bin/core.dll", "docs/guide/intro.txt", "readme.txt"}));
    // The root decides what the destinations keep of the source path.
    EXPECT_EQ(Relative({"dist/bin/*.dll", "", {}}), (V{"core.dll"}));
    EXPECT_EQ(Relative({"dist/bin/*.dll", "dist", {}}), (V{"bin/core.dll"}));
    EXPECT_EQ(Relative({"dist/bin/*.dll", ".", {}}), (V{"dist/bin/core.dll"}));
}

TEST_F(PatternTree, APatternThatLeavesNothingOrSearchesNowhereIsAnError) {
    EXPECT_NE(ErrorOf({"dist/**/*.msi", "", {}}).find("matches no file in"), std::string::npos);
    EXPECT_NE(ErrorOf({"dist/bin/*", "", {"*"}}).find("matches no file that is not excluded (2 "
                                                     "excluded)"),
              std::string::npos);
    EXPECT_NE(ErrorOf({"stage/**", "", {}}).find("to search for \"stage/**\" does not exist"),
              std::string::npos);
    EXPECT_NE(ErrorOf({"dist/bin/*", "dist/docs", {}}).find("'source-root'"), std::string::npos);
}

TEST_F(PatternTree, AManifestPatternBecomesOneEntryPerFileWithTheSameOptions) {
    const Manifest m = ParseHere(R"(
[[variant.file]]
source = "dist/readme.txt"
destination = "zz-first.txt"
[[variant.file]]
source = "dist/**"
exclude = ["*.pdb", ".*", "docs/**"]
destination = 'program/'
compression = "bzip2"
os = ["2000", "xp"]
flags = ["check-in-use"]
)");
    // The files of the first and only variant.
    const std::vector<FileSpec>& files = m.variants[0].files;
    ASSERT_EQ(files.size(), 4u);
    // The single entry keeps its place before the pattern's.
    EXPECT_EQ(files[0].strings[kRelativePath], "zz-first.txt");
    EXPECT_TRUE(files[0].fromPattern.empty());
    const std::vector<std::string> destinations = {"program\\app.exe", "program\\bin\\core.dll",
                                                   "program\\readme.txt"};
    const std::vector<std::string> sources = {"app.exe", "bin/core.dll", "readme.txt"};
    for (size_t i = 0; i < destinations.size(); ++i) {
        const FileSpec& f = files[i + 1];
        EXPECT_EQ(f.strings[kRelativePath], destinations[i]);
        EXPECT_EQ(f.source.path, folder_.path() + "/dist/" + sources[i]);
        EXPECT_EQ(f.fromPattern, "dist/**");
        EXPECT_EQ(f.source.where.line, 9);
        EXPECT_EQ(f.compression, files[1].compression);
        EXPECT_EQ(f.flags, files[1].flags);
        EXPECT_EQ(f.folderKind, files[1].folderKind);
    }
    // The shared options are checked once on the first pattern entry, since the loop already made
    // the others equal to it.
    EXPECT_EQ(files[1].compression, kpack::Compression::kBzip2);
    EXPECT_EQ(files[1].flags & kOsAll, uint32_t{kOsWindows2000 | kOsWindowsXp});
    EXPECT_NE(files[1].flags & kCheckInUse, 0u);

    std::ostringstream listing;
    kpack::ListManifestSources(m, listing);
    // Sources are listed as file:line:column of the pattern's quote, then the match count, then
    // one indented "path -> destination" line per file.
    EXPECT_NE(listing.str().find("kestrel.toml:9:10: \"dist/**\" matched 3 files:\n    " +
                                 folder_.path() + "/dist/app.exe -> program\\app.exe\n"),
              std::string::npos)
        << listing.str();
}

TEST_F(PatternTree, ManifestMistakesAboutPatternsAreReportedWhereTheyWereMade) {
    struct Case {
        const char* files;
        const char* error;
    };
    const Case cases[] = {
        {"[[variant.file]]\nsource = \"dist/**/*.msi\"\n",
         "kestrel.toml:5:10: \"dist/**/*.msi\" matches no file"},
        {"[[variant.file]]\nsource = \"dist/app.exe\"\nexclude = \"*.pdb\"\n",
         "kestrel.toml:6:11: 'exclude' is for a 'source' that is a folder or a pattern"},
        {"[[variant.file]]\nsource = \"dist/app.exe\"\nsource-root = \"dist\"\n",
         "kestrel.toml:6:15: 'source-root' is for a 'source'"},
        {"[[variant.file]]\nsource = \"dist/*.exe\"\nmenu-shortcut = { name = \"App\" }\n",
         "'menu-shortcut' names one file; give it a [[variant.file]] of its own"},
        {"[[variant.file]]\nsource = \"dist\"\ndestination = '..\\up'\n",
         "kestrel.toml:6:15: 'destination' \"..\\up\" must be a path inside the target folder"},
    };
    // Matching is by substring, and the failing manifest is printed in full next to the error.
    for (const Case& c : cases) {
        const std::string error = ParseError(c.files);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.files << "\n" << error;
    }
}

// The same tree gives the same package, byte for byte, the pattern's entries
// in the order of their destinations.
TEST_F(PatternTree, APatternBuildsTheSamePackageEveryTime) {
    // A manifest whose only entry is everything below dist.
    const std::string manifest =
        "[product]\nname = \"P\"\n[[variant]]\n[[variant.file]]\nsource = \"dist/**\"\n";
    const kpack::Bytes first =
        kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path(), "kestrel.toml"));
    // The new file sorts between the existing entries, so the package must change. Directory order
    // does not decide the order.
    folder_.Write("dist/bin/zlast.dll", "late");  // a file added later sorts in
    const kpack::Bytes second =
        kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path(), "kestrel.toml"));
    EXPECT_NE(first, second);
    // Removing the file restores the original tree. The next build must then give exactly the
    // first package again.
    std::remove((folder_.path() + "/dist/bin/zlast.dll").c_str());
    EXPECT_EQ(kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path(), "kestrel.toml")),
              first);
}

}  // namespace
