/*
 * Checks how a packed picture is found and accepted: by itself with ViewPackedPicture, by a
 * 1-based number in a table of offsets with FindTablePicture, and after a 14-byte file header with
 * ViewBackgroundPicture. A picture is a 40-byte header, an optional colour table, and pixel rows
 * padded to 4 bytes. It is viewed only when every header field is one the code supports and the
 * last padded row ends inside the given bytes. On refusal the call returns false and leaves the
 * view as it found it.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/byte_order.h"
#include "package/picture_table.h"
#include "tests/support/picture_bytes.h"

namespace {

using picture::Bytes;
using picture::DibShape;

// A pixel source that gives 0 for every pixel, so that only the picture's shape matters.
uint32_t Zero(int32_t, int32_t) { return 0; }

// Builds a picture of the given shape. When used is 0, the palette has 2^bits entries for depths
// of 8 bits or less and none above that; otherwise it has used entries. For example, 8 bits gives
// 256 entries, which is 1024 bytes, and 24 bits with used 16 gives 64 bytes.
Bytes Shaped(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t used = 0) {
    DibShape s;
    s.width = w;
    s.height = h;
    s.bitCount = bits;
    s.compression = compression;
    s.colourCount = used;
    uint32_t entries = used ? used : bits <= 8 ? (1u << bits) : 0;
    s.palette.assign(entries, 0x123456);
    return picture::Dib(s, Zero);
}

// Overwrites a single header field, 2 or 4 bytes wide, so that each refused case differs from a
// sound picture by one fault only.
Bytes Patched(Bytes b, size_t at, uint32_t value, int width = 4) {
    if (width == 2)
        WriteU16(&b[at], static_cast<uint16_t>(value));
    else
        WriteU32(&b[at], value);
    return b;
}

// Drops the last bytes bytes, so the picture's end falls short of what its header describes.
Bytes Cut(Bytes b, size_t bytes) {
    b.resize(b.size() - bytes);
    return b;
}

struct DibCase {
    std::string name;
    Bytes dib;
    bool sound;
    uint32_t tableBytes;  // when sound
};
void PrintTo(const DibCase& c, std::ostream* os) { *os << c.name; }

class PackedPicture : public ::testing::TestWithParam<DibCase> {};

TEST_P(PackedPicture, IsViewedOnlyWhenWholeAndKnown) {
    const DibCase& c = GetParam();
    PictureView view = {};
    ASSERT_EQ(ViewPackedPicture(c.dib.data(), static_cast<uint32_t>(c.dib.size()), &view), c.sound);
    if (!c.sound) {
        // The view was zero-initialised, so a null header shows that the refused call wrote
        // nothing.
        EXPECT_EQ(view.header, nullptr);  // untouched
        return;
    }
    EXPECT_EQ(view.header, c.dib.data());
    EXPECT_EQ(view.colourTableBytes, c.tableBytes);
    // The pixels start right after the 40-byte header and the colour table.
    EXPECT_EQ(view.bits, c.dib.data() + 40 + c.tableBytes);
    // The height comes back positive even for a top-down picture stored with height -6.
    EXPECT_GT(view.height, 0);
    // The last pixel row ends inside the picture's bytes.
    uint32_t rowBytes = (static_cast<uint32_t>(view.width) * view.bitCount + 31) / 32 * 4;
    EXPECT_LE(view.bits + rowBytes * view.height, c.dib.data() + c.dib.size());
}

// The Patched offsets are the standard header fields: 0 is the header size, 4 width, 8 height, 12
// planes (2 bytes), 14 bits per pixel (2 bytes), 16 compression, and 32 colours used.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PackedPicture,
    ::testing::Values(
        DibCase{"1 bit, 2 colours", Shaped(9, 3, 1), true, 8},
        DibCase{"4 bits, 16 colours", Shaped(3, 3, 4), true, 64},
        DibCase{"8 bits, full table", Shaped(5, 2, 8), true, 1024},
        DibCase{"8 bits, 20 colours used", Shaped(5, 2, 8, 0, 20), true, 80},
        DibCase{"16 bits", Shaped(3, 3, 16), true, 0},
        DibCase{"16 bits with masks", Shaped(3, 3, 16, 3), true, 12},
        DibCase{"24 bits", Shaped(7, 5, 24), true, 0},
        DibCase{"24 bits with an optimising palette", Shaped(2, 2, 24, 0, 16), true, 64},
        DibCase{"32 bits with masks", Shaped(2, 2, 32, 3), true, 12},
        DibCase{"top-down rows", Shaped(4, -6, 24), true, 0},
        DibCase{"header size 12", Patched(Shaped(4, 4, 24), 0, 12), false, 0},
        DibCase{"header size 108", Patched(Shaped(4, 4, 24), 0, 108), false, 0},
        DibCase{"width 0", Patched(Shaped(4, 4, 24), 4, 0), false, 0},
        DibCase{"negative width", Patched(Shaped(4, 4, 24), 4, 0xFFFFFFFC), false, 0},
        DibCase{"height 0", Patched(Shaped(4, 4, 24), 8, 0), false, 0},
        DibCase{"huge height", Patched(Shaped(4, 4, 24), 8, 0x7FFFFFFF), false, 0},
        DibCase{"most negative height", Patched(Shaped(4, 4, 24), 8, 0x80000000), false, 0},
        DibCase{"huge width", Patched(Shaped(4, 4, 24), 4, 0x40000000), false, 0},
        DibCase{"2 planes", Patched(Shaped(4, 4, 24), 12, 2, 2), false, 0},
        DibCase{"2 bits per pixel", Patched(Shaped(4, 4, 8), 14, 2, 2), false, 0},
        DibCase{"RLE compression", Patched(Shaped(4, 4, 8), 16, 1), false, 0},
        DibCase{"masks on 24 bits", Patched(Shaped(4, 4, 24), 16, 3), false, 0},
        DibCase{"JPEG inside", Patched(Shaped(4, 4, 24), 16, 4), false, 0},
        DibCase{"more colours than 8 bits address", Patched(Shaped(4, 4, 8), 32, 257), false, 0},
        DibCase{"more colours than 4 bits address", Patched(Shaped(4, 4, 4), 32, 17), false, 0},
        DibCase{"colour count beyond any table", Patched(Shaped(4, 4, 24), 32, 0x40000000), false,
                0},
        DibCase{"last pixel byte missing", Cut(Shaped(5, 3, 24), 1), false, 0},
        DibCase{"colour table cut", Cut(Shaped(1, 1, 8), 8), false, 0},
        DibCase{"header only", Cut(Shaped(1, 1, 24), 4), false, 0},
        DibCase{"header cut", Bytes(39, 0), false, 0}));

TEST(PackedPicture, NeedsPaddedRowsNotJustPixels) {
    // 5 pixels of 24 bits take 15 bytes, padded to 16 per row.
    Bytes dib = Shaped(5, 2, 24);
    // 40 header bytes plus 2 rows of 16 padded bytes gives 72. At 71 bytes the last row's padding
    // byte is missing, so the picture is refused.
    ASSERT_EQ(dib.size(), 40u + 32u);
    PictureView view;
    EXPECT_TRUE(ViewPackedPicture(dib.data(), 72, &view));
    EXPECT_FALSE(ViewPackedPicture(dib.data(), 71, &view));
    EXPECT_FALSE(ViewPackedPicture(nullptr, 72, &view));
}

TEST(PictureTable, FindsEachPictureByItsNumber) {
    Bytes first = picture::SolidDib(3, 2, 0x0000FF), second = picture::SolidDib(5, 4, 0xFF0000);
    // The middle picture is empty, so table number 2 has nothing valid to find.
    Bytes table = picture::PictureTable({first, {}, second});
    PictureView view;
    const uint32_t n = static_cast<uint32_t>(table.size());
    ASSERT_TRUE(FindTablePicture(table.data(), n, 1, &view));
    EXPECT_EQ(view.width, 3);
    // The first picture starts at 16: a 4-byte count followed by three 4-byte offsets.
    EXPECT_EQ(view.header, table.data() + 16);
    ASSERT_TRUE(FindTablePicture(table.data(), n, 3, &view));
    EXPECT_EQ(view.width, 5);
    EXPECT_EQ(view.height, 4);
}

// A one-picture table whose count and first offset are overwritten, for testing bad table headers.
Bytes TableWithOffset(uint32_t count, uint32_t offset) {
    Bytes table = picture::PictureTable({picture::SolidDib(2, 2, 0)});
    WriteU32(&table[0], count);
    WriteU32(&table[4], offset);
    return table;
}

// Every refusal must also leave the view untouched.
TEST(PictureTable, GivesNoPictureForEveryBadIndexOrEntry) {
    Bytes table = picture::PictureTable({picture::SolidDib(2, 2, 0), {}, Cut(Shaped(2, 2, 24), 1)});
    const uint32_t n = static_cast<uint32_t>(table.size());
    struct Case {
        const char* what;
        Bytes table;
        int32_t index;
    } cases[] = {
        {"index 0", table, 0},
        {"negative index", table, -1},
        {"index past the count", table, 4},
        {"table entry 0", table, 2},
        {"damaged picture", table, 3},
        {"offset into the offsets", TableWithOffset(1, 4), 1},
        {"offset past the end", TableWithOffset(1, 1000), 1},
        {"offset at the very end", TableWithOffset(1, n), 1},
        {"count beyond the table", TableWithOffset(0x40000000, 8), 1},
        {"count of 0", TableWithOffset(0, 8), 1},
        {"table cut inside the count", Bytes(3, 1), 1},
    };
    for (const Case& c : cases) {
        // Zeroed before each call, so that a null header after a refusal shows nothing was
        // written.
        PictureView view = {};
        EXPECT_FALSE(
            FindTablePicture(c.table.data(), static_cast<uint32_t>(c.table.size()), c.index, &view))
            << c.what;
        EXPECT_EQ(view.header, nullptr) << c.what;
    }
    PictureView view;
    EXPECT_FALSE(FindTablePicture(nullptr, 0, 1, &view));
}

TEST(PictureTable, PictureMustEndInsideTheTableNotJustStartThere) {
    Bytes table = picture::PictureTable({picture::SolidDib(4, 4, 0)});
    PictureView view;
    EXPECT_TRUE(FindTablePicture(table.data(), static_cast<uint32_t>(table.size()), 1, &view));
    // One byte short cuts the last row, even though the picture still starts inside the table.
    EXPECT_FALSE(FindTablePicture(table.data(), static_cast<uint32_t>(table.size() - 1), 1, &view));
}

TEST(BackgroundPicture, StartsAfterTheFileHeader) {
    Bytes file = picture::BitmapFile(picture::SolidDib(6, 3, 0x00FF00));
    PictureView view;
    ASSERT_TRUE(ViewBackgroundPicture(file.data(), static_cast<uint32_t>(file.size()), &view));
    // The picture's header sits right after the 14-byte file header.
    EXPECT_EQ(view.header, file.data() + 14);
    EXPECT_EQ(view.width, 6);
    // The file header itself is not read: any bytes there will do.
    std::fill(file.begin(), file.begin() + 14, 0xEE);
    EXPECT_TRUE(ViewBackgroundPicture(file.data(), static_cast<uint32_t>(file.size()), &view));
    EXPECT_FALSE(ViewBackgroundPicture(file.data(), static_cast<uint32_t>(file.size() - 1), &view));
    // Fourteen bytes hold the file header alone, with no picture after it.
    EXPECT_FALSE(ViewBackgroundPicture(file.data(), 14, &view));
    EXPECT_FALSE(ViewBackgroundPicture(nullptr, 0, &view));
}

}  // namespace
