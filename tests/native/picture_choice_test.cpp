/*
 * Checks ChooseBackgroundPicture, which takes a chunk made of a 32-bit count followed by one width
 * and height pair per picture and returns the zero-based index of the picture to show on a 1024 by
 * 768 screen. An exact size is taken at once. Otherwise the smallest picture that covers the
 * screen in both dimensions wins, and if none covers it, the largest one does. It returns -1 for
 * an empty table or for a count that runs past the chunk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "package/picture_choice.h"

namespace {

struct Size {
    int32_t w, h;
};

// Builds the chunk as 4 bytes of count plus 8 bytes per size, each field written with WriteU32;
// for example, three sizes give 28 bytes.
std::vector<uint8_t> Table(std::initializer_list<Size> sizes) {
    std::vector<uint8_t> t(4 + 8 * sizes.size());
    WriteU32(t.data(), static_cast<uint32_t>(sizes.size()));
    size_t at = 4;
    for (Size s : sizes) {
        WriteU32(&t[at], static_cast<uint32_t>(s.w));
        WriteU32(&t[at + 4], static_cast<uint32_t>(s.h));
        at += 8;
    }
    return t;
}

struct Case {
    std::vector<uint8_t> table;
    int32_t expected;
};
// Gives gtest a readable description of each case; the number of sizes is worked back from the
// table's length.
void PrintTo(const Case& c, std::ostream* os) {
    *os << "table of " << (c.table.size() - 4) / 8 << " sizes, expecting " << c.expected;
}

class PictureChoice : public ::testing::TestWithParam<Case> {};

TEST_P(PictureChoice, OnA1024By768Screen) {
    const Case& c = GetParam();
    EXPECT_EQ(
        ChooseBackgroundPicture(c.table.data(), static_cast<uint32_t>(c.table.size()), 1024, 768),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PictureChoice,
    ::testing::Values(
        Case{Table({{800, 600}, {1280, 1024}, {1024, 768}}), 2},   // exact size wins at once
        Case{Table({{800, 600}, {1280, 1024}, {1600, 1200}}), 1},  // smallest that covers
        Case{Table({{640, 480}, {800, 600}}), 1},                  // none covers: the largest
        Case{Table({{1280, 600}, {900, 900}}), 0},                 // not smaller in both
        Case{Table({{1600, 1200}, {1280, 1024}}), 1},              // a smaller covering one
        Case{Table({{800, 900}, {1600, 1200}}), 0},                // large in one dimension
        Case{Table({{640, 480}, {800, 480}}), 0},                  // wider but not taller
        Case{Table({}), -1},                                       // empty: no picture
        Case{{0x05, 0, 0, 0, 1, 2}, -1}),                          // count beyond the chunk
    [](const ::testing::TestParamInfo<Case>& info) {
        // Names the cases table_0, table_1 and so on, in the order they are listed above.
        return "table_" + std::to_string(info.index);
    });

}  // namespace
