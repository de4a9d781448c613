/*
 * Checks that IsSafeRelativePath accepts only paths that name something inside a folder, with
 * either slash as a separator. It refuses roots, drives, streams, empty parts, trailing or leading
 * separators, and any part made only of dots and spaces. RelativePathProblem is checked to give a
 * reason for each fault.
 */
#include <gtest/gtest.h>

#include "package/relative_path.h"

TEST(RelativePath, InsideTheFolderOrRefused) {
    const char* inside[] = {
        "a.txt",   "sub\\b.txt",   "sub/b.txt",
        "a..b\\c", ".hidden",      "..hidden",
        "dir.\\x", "a b\\c d.txt", "deep\\er\\still\\file",
    };
    // "a..b" and "..hidden" pass because dots are refused only when a part holds nothing but dots
    // and spaces.
    for (const char* path : inside) EXPECT_TRUE(IsSafeRelativePath(path)) << path;

    const char* outside[] = {
        "",
        "dir\\",
        "dir/",
        "..\\x",
        "../x",
        "a\\..\\..\\x",
        "a/../x",
        "a\\..",
        "..",
        "C:\\x",
        "C:x",
        "C:",
        "a\\b:stream",
        "\\x",
        "/x",
        "\\\\server\\share\\x",
        "a\\\\b",
        "a//b",
        ".",
        ".\\x",
        "a\\.\\b",
        "...",
        ". .",
        " ",
        "a\\ ..\\b",
        "a\\.. \\b",
        "x\\...",
    };
    for (const char* path : outside) EXPECT_FALSE(IsSafeRelativePath(path)) << "'" << path << "'";
    // A null path is refused as well, not dereferenced.
    EXPECT_FALSE(IsSafeRelativePath(nullptr));
}

TEST(RelativePath, TheReasonFitsTheFault) {
    struct Case {
        const char* path;
        const char* reasonHolds;
    } cases[] = {
        {"", "empty"},
        {"dir\\", "ends in a separator"},
        {"/x", "starts with a separator"},
        {"a\\\\b", "empty part"},
        {"C:x", "':'"},
        {"a\\ ..\\b", "dots and spaces"},
    };
    for (const Case& c : cases) {
        const char* reason = RelativePathProblem(c.path);
        ASSERT_NE(reason, nullptr) << c.path;
        // The reason needs only to contain the given phrase; the full wording is left free.
        EXPECT_NE(std::string(reason).find(c.reasonHolds), std::string::npos)
            << c.path << ": " << reason;
    }
}
