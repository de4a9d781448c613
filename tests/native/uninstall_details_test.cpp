// The uninstall details record: read in place, and refused whole when any of
// its three texts does not end inside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/uninstall_details.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a literal, its NULs included.
template <size_t N>
std::string Raw(const char (&text)[N]) {
    return std::string(text, N - 1);
}

Bytes Record(const std::string& afterSize) {
    Bytes b = {0x34, 0x12, 0, 0};
    b.insert(b.end(), afterSize.begin(), afterSize.end());
    return b;
}

TEST(UninstallDetails, ThreeTextsAfterTheSizeAndNothingPastTheRecord) {
    UninstallDetails d;
    const Bytes sound = Record(std::string("2.0\0Kestrel\0\0later", 19));
    ASSERT_TRUE(ReadUninstallDetails(sound.data(), static_cast<uint32_t>(sound.size()), &d));
    EXPECT_EQ(d.estimatedSizeKb, 0x1234u);
    EXPECT_STREQ(d.version, "2.0");
    EXPECT_STREQ(d.publisher, "Kestrel");
    EXPECT_STREQ(d.icon, "");

    struct Case {
        const char* name;
        Bytes body;
    };
    const Case refused[] = {
        {"empty", {}},
        {"size cut", {1, 0, 0}},
        {"no texts", {1, 0, 0, 0}},
        {"two texts", Record(std::string("2.0\0K\0", 6))},
        {"third unterminated", Record(std::string("2.0\0K\0icon", 10))},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        d.version = "untouched";
        EXPECT_FALSE(ReadUninstallDetails(c.body.data(), static_cast<uint32_t>(c.body.size()), &d));
        EXPECT_STREQ(d.version, "untouched");
    }
    EXPECT_FALSE(ReadUninstallDetails(nullptr, 0, &d));
}

// The additions after the icon: each read when whole; one cut short is absent
// (an empty text, no flags) with all after it, so that an older record or
// one cut inside them still gives its first three texts.
TEST(UninstallDetails, TheAdditionsAreReadWhenWholeAndAbsentOtherwise) {
    struct Case {
        const char* name;
        std::string afterSize;
        const char* help;
        const char* about;
        const char* comments;
        uint8_t flags;
    };
    const Case cases[] = {
        {"all", Raw("2.0\0K\0\0http://h\0http://a\0Notes\0\x03"), "http://h",
         "http://a", "Notes", kUninstallNoModify | kUninstallNoRepair},
        {"older record", Raw("2.0\0K\0\0"), "", "", "", 0},
        {"texts without flags", Raw("2.0\0K\0\0h\0a\0c\0"), "h", "a", "c", 0},
        {"flags and later bytes", Raw("2.0\0K\0\0\0\0\0\x02zz"), "", "", "",
         kUninstallNoRepair},
        {"help link cut", Raw("2.0\0K\0\0http://h"), "", "", "", 0},
        {"comments cut", Raw("2.0\0K\0\0h\0a\0Not"), "h", "a", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = Record(c.afterSize);
        UninstallDetails d;
        ASSERT_TRUE(ReadUninstallDetails(body.data(), static_cast<uint32_t>(body.size()), &d));
        EXPECT_STREQ(d.version, "2.0");
        EXPECT_STREQ(d.publisher, "K");
        EXPECT_STREQ(d.icon, "");
        EXPECT_STREQ(d.helpLink, c.help);
        EXPECT_STREQ(d.aboutLink, c.about);
        EXPECT_STREQ(d.comments, c.comments);
        EXPECT_EQ(d.flags, c.flags);
    }
}

}  // namespace
