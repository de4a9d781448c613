// The uninstall details record: read in place, and refused whole when any of
// its three texts does not end inside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/uninstall_details.h"

namespace {

using Bytes = std::vector<uint8_t>;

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

}  // namespace
