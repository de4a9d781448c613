// Path text: the stored form of the installation folder, the form with a
// backslash that joining needs, joining itself and roots.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/paths.h"
#include "base/run_state.h"

namespace {

std::string Trimmed(const std::string& folder) {
    char buffer[kPathCapacity];
    CopyPath(buffer, folder.c_str());
    TrimFolder(buffer);
    return buffer;
}

TEST(FolderForm, TrailingBackslashesGoExceptARootsOwn) {
    const struct {
        const char* folder;
        const char* stored;
    } cases[] = {
        {"C:\\App", "C:\\App"},
        {"C:\\App\\", "C:\\App"},
        {"C:\\App\\\\\\", "C:\\App"},  // typed with several
        {"C:\\", "C:\\"},              // a drive root keeps its backslash...
        {"C:\\\\", "C:\\"},            // ...and only one
        {"C:", "C:"},                  // the current folder of drive C, not its root
        {"\\\\server\\share\\", "\\\\server\\share"},
        {"\\\\server\\share\\sub\\", "\\\\server\\share\\sub"},
        {"\\", "\\"},
        {"", ""},
        {"C:\\App/", "C:\\App/"},  // a slash is the system's to read, as typed
        {"C:\\a\\b\\", "C:\\a\\b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trimmed(c.folder), c.stored) << c.folder;
}

TEST(FolderForm, TheBackslashIsAddedOnceAndOnlyWhereItFits) {
    const struct {
        const char* folder;
        const char* joined;
    } cases[] = {
        {"C:\\App", "C:\\App\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"", ""},  // no folder is not the root
    };
    for (const auto& c : cases) {
        char out[kPathCapacity];
        EXPECT_TRUE(FolderWithBackslash(out, c.folder)) << c.folder;
        EXPECT_STREQ(out, c.joined) << c.folder;
    }

    // The longest folder a buffer holds has no room for the backslash: it is
    // reported, and nothing is written past the buffer.
    char out[kPathCapacity + 8];
    memset(out, 'x', sizeof out);
    const std::string longest = "C:\\" + std::string(kPathCapacity - 4, 'a');
    ASSERT_EQ(longest.size(), kPathCapacity - 1u);
    EXPECT_FALSE(FolderWithBackslash(out, longest.c_str()));
    EXPECT_EQ(std::string(out), longest);
    for (size_t i = kPathCapacity; i < sizeof out; ++i) EXPECT_EQ(out[i], 'x') << i;

    const std::string fits = longest.substr(0, longest.size() - 1);
    EXPECT_TRUE(FolderWithBackslash(out, fits.c_str()));
    EXPECT_EQ(std::string(out), fits + "\\");
}

TEST(PathText, JoiningPutsOneBackslashBetweenAndNeverCutsTheName) {
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\App", "a.txt", "C:\\App\\a.txt"},
        {"C:\\App\\", "a.txt", "C:\\App\\a.txt"},
        {"C:\\", "a.txt", "C:\\a.txt"},
        {"", "a.txt", "a.txt"},  // no folder: the name alone
    };
    for (const auto& c : cases) {
        char out[kPathCapacity];
        EXPECT_TRUE(JoinPath(out, c.folder, c.name)) << c.folder;
        EXPECT_STREQ(out, c.joined) << c.folder;
    }
    // The folder's own buffer may receive the result.
    char inPlace[kPathCapacity] = "C:\\App";
    EXPECT_TRUE(JoinPath(inPlace, inPlace, "sub"));
    EXPECT_STREQ(inPlace, "C:\\App\\sub");

    // 259 characters fit; one more is refused rather than cut.
    const std::string folder = "C:\\" + std::string(200, 'f');
    const std::string name(kPathCapacity - 2 - folder.size(), 'n');
    char out[kPathCapacity];
    EXPECT_TRUE(JoinPath(out, folder.c_str(), name.c_str()));
    EXPECT_EQ(strlen(out), kPathCapacity - 1u);
    EXPECT_FALSE(JoinPath(out, folder.c_str(), (name + "n").c_str()));
    char kept[kPathCapacity] = "C:\\App";
    EXPECT_FALSE(AppendWhole(kept, std::string(kPathCapacity, 'x').c_str()));
    EXPECT_STREQ(kept, "C:\\App");
}

TEST(PathText, TheRootIsADriveOrAShare) {
    const struct {
        const char* path;
        size_t root;
    } cases[] = {
        {"C:\\App", 2},
        {"C:", 2},
        {"\\\\server\\share\\App", 14},
        {"\\\\server\\share", 14},
        {"\\\\server", 0},  // no share named yet
        {"\\App", 0},
        {"App", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RootLength(c.path), c.root) << c.path;
}

}  // namespace
