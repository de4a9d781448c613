// The wizard's look as kestrel-pack writes it: the default look's records at
// 96 and 120 DPI, the manifest's changes, the pictures converted from the
// authors' files, and what inspect says about them.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "package/chunk_ids.h"
#include "package/picture_table.h"
#include "package/record_layout.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/test_folder.h"
#include "tests/support/picture_bytes.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/picture_file.h"

namespace {

using kpack::Bytes;

// ---- Reading the configuration record back ----

struct Rect {
    // Signed coordinates, read in this order; Inside lets right and bottom equal the area's width
    // and height, so they act as exclusive edges.
    int32_t left, top, right, bottom;
};

// One 32-byte control entry as Controls decodes it: kind and id as 16-bit values at offsets 0 and
// 2, style, exStyle and flags as 32-bit values at 4, 8 and 12, then the rectangle at 16 to 28.
struct Control {
    uint16_t kind, id;
    uint32_t style, exStyle, flags;
    Rect rect;
};

// Entry i of the list starts at byte at + 32 * i of the record; the list keeps the record's order,
// which the tests rely on when they index bar[2] or headerControls[0].
std::vector<Control> Controls(const Bytes& r, uint32_t at, uint32_t count) {
    std::vector<Control> list;
    for (uint32_t i = 0; i < count; ++i) {
        // Asking .at() for the entry's last byte first makes the vector throw if any part of the
        // 32 bytes lies past the record, before the unchecked reads from c; for example at = 100
        // and i = 2 checks byte 195 and then reads from 164.
        const uint8_t* c = &r.at(at + 32 * i + 31) - 31;
        list.push_back(
            Control{ReadU16(c), ReadU16(c + 2), ReadU32(c + 4), ReadU32(c + 8), ReadU32(c + 12),
                    Rect{ReadI32(c + 16), ReadI32(c + 20), ReadI32(c + 24), ReadI32(c + 28)}});
    }
    return list;
}

// The fixed part of one page record, in byte order from offset 0 to 40, followed by the two
// control lists that the record locates by count and offset.
struct Page {
    uint32_t flags;
    int32_t pageColour, textColour, boxColour, sideWidth, sideColour, sidePicture;
    int32_t headerHeight, headerColour, headerTextColour, headerPicture;
    std::vector<Control> controls, headerControls;

    // Searches only the body controls, never headerControls, and returns the first entry with that
    // id or nullptr.
    const Control* Find(uint16_t id) const {
        for (const Control& c : controls)
            if (c.id == id) return &c;
        return nullptr;
    }
};

// The configuration record as ReadConfig decodes it; pages is indexed by page type 0 to 12 and
// stays empty where the record gives that type no offset.
struct Config {
    uint32_t flags;
    int32_t width, height, barHeight, fontHeight;
    std::string face;
    std::vector<Control> bar;
    std::optional<Page> pages[13];
};

// Reads the fixed fields at the config_layout offsets, then follows the record's own offsets to
// the bar's control list and to each page record.
Config ReadConfig(const Bytes& r) {
    namespace L = config_layout;
    Config c;
    c.flags = ReadU32(&r.at(L::configFlags));
    c.width = ReadI32(&r.at(L::clientWidth));
    c.height = ReadI32(&r.at(L::clientHeight));
    c.barHeight = ReadI32(&r.at(L::barHeight));
    c.fontHeight = ReadI32(&r.at(L::wizardFont));
    // The font entry keeps its height at offset 0 and its face 28 bytes further on, taken as a
    // zero-terminated string.
    c.face = reinterpret_cast<const char*>(&r.at(L::wizardFont + 28));
    c.bar = Controls(r, ReadU32(&r.at(L::barControlsOffset)), ReadU32(&r.at(L::barControlCount)));
    // The page offset table holds one 4-byte entry for each of the 13 page types; an offset of
    // zero means the package has no page of that type.
    for (uint32_t type = 0; type < 13; ++type) {
        const uint32_t at = ReadU32(&r.at(L::pageOffsets + 4 * type));
        if (!at) continue;
        // The same bounds check as in Controls: touching the last byte of the fixed page part
        // throws if the page record is cut short.
        const uint8_t* p = &r.at(at + page_layout::fixedSize - 1) - (page_layout::fixedSize - 1);
        // Eleven 4-byte fields at offsets 0 to 40; after them come the body and header control
        // counts as 16-bit values at 44 and 46, then their list offsets at 48 and 52.
        Page page{ReadU32(p),
                  ReadI32(p + 4),
                  ReadI32(p + 8),
                  ReadI32(p + 12),
                  ReadI32(p + 16),
                  ReadI32(p + 20),
                  ReadI32(p + 24),
                  ReadI32(p + 28),
                  ReadI32(p + 32),
                  ReadI32(p + 36),
                  ReadI32(p + 40),
                  {},
                  {}};
        // The control list offsets count from the page record's start `at`, not from the start of
        // the configuration record.
        page.controls = Controls(r, at + ReadU32(p + 48), ReadU16(p + 44));
        page.headerControls = Controls(r, at + ReadU32(p + 52), ReadU16(p + 46));
        c.pages[type] = page;
    }
    return c;
}

// True when the rectangle lies within 0..width by 0..height and is not empty; for example {0, 0,
// 500, 46} fits a 500 by 46 bar, while {10, 10, 10, 20} fails because it has no width.
bool Inside(const Rect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
           r.left < r.right && r.top < r.bottom;
}

// The size of picture `index` (from 1) in a picture table.
std::pair<int32_t, int32_t> TablePictureSize(const Bytes& table, int32_t index) {
    // The table's first word is the picture count, and the word at 4 * index is picture index's
    // offset, so index 1 reads bytes 4 to 7; the width and height sit 4 and 8 bytes into the
    // picture.
    const uint32_t at = ReadU32(&table.at(4 * index));
    return {ReadI32(&table.at(at + 4)), ReadI32(&table.at(at + 8))};
}

// ---- Picture fixtures, written with stb_image_write ----

void Append(void* context, void* data, int size) {
    // The stb write callback: context is the Bytes buffer handed to the writer, and each piece is
    // appended in order, so the buffer ends up holding the whole file.
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A picture whose pixel (x, y) is (10x, 20y, 100) with alpha 255, except the
// top-left pixel, which has alpha `alpha`.
std::vector<uint8_t> FixturePixels(int w, int h, uint8_t alpha) {
    // RGBA, row-major from the top row down; 10 * x and 20 * y are cut to 8 bits, so x = 26 would
    // give 4.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(20 * y), 100,
                                 static_cast<uint8_t>(x == 0 && y == 0 ? alpha : 255)});
    return px;
}

// An RGBA PNG with a stride of w * 4 bytes; it is opaque unless `alpha` sets the top-left pixel.
Bytes Png(int w, int h, uint8_t alpha = 255) {
    Bytes out;
    const std::vector<uint8_t> px = FixturePixels(w, h, alpha);
    stbi_write_png_to_func(Append, &out, w, h, 4, px.data(), w * 4);
    return out;
}

// The alpha bytes are dropped and a 3-channel BMP is written, so every pixel is opaque and the
// colours match FixturePixels exactly.
Bytes Bmp(int w, int h) {
    Bytes out;
    std::vector<uint8_t> px = FixturePixels(w, h, 255), rgb;
    for (size_t i = 0; i < px.size(); i += 4) rgb.insert(rgb.end(), &px[i], &px[i] + 3);
    stbi_write_bmp_to_func(Append, &out, w, h, 3, rgb.data());
    return out;
}

// One uniform colour, red 200, green 100 and blue 50, at quality 95; JPEG is lossy, so the tests
// compare these pixels within a tolerance rather than by pattern.
Bytes Jpeg(int w, int h) {
    Bytes out;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
    stbi_write_jpg_to_func(Append, &out, w, h, 3, rgb.data(), 95);
    return out;
}

// ---- The default look ----

class WizardLook : public ::testing::Test {
  protected:
    // Build parses the manifest against the test folder under the name look.toml, which is the
    // name error messages start with. It writes the package to disk and reads the file back, so
    // every check goes through the real file. It records a failure and returns an empty Config
    // when there is no configuration chunk, and copies the whole read package into `read` when
    // that is given.
    Config Build(const std::string& manifest, ReadPackage* read = nullptr) {
        const Bytes package =
            kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path(), "look.toml"));
        const std::string path = folder_.Path("look.pkg");
        kpack::WritePackageFile(path, package);
        ReadPackage p = ReadPackageFile(path);
        const ReadChunk* config = p.Find(kChunkConfig);
        EXPECT_NE(config, nullptr);
        if (read) *read = p;
        return config ? ReadConfig(config->body) : Config{};
    }
    // Returns the PackError message, or "(no error)" so that a build which wrongly succeeds fails
    // the substring checks instead of matching an empty string.
    std::string ErrorOf(const std::string& manifest) {
        try {
            Build(manifest);
        } catch (const kpack::PackError& error) { return error.what(); }
        return "(no error)";
    }

    // Relative file names in the manifests resolve here, and the built package is written here.
    TestFolder folder_;
};

// Two variants, an information and a licence text: every page type of the
// standard sequence.
std::string EveryPage(const std::string& window) {
    // The window text goes between the product table and the variants; callers must have written
    // info.txt, which both variants install and variant One also uses as its information and
    // licence text.
    return "[product]\nname = \"Look\"\n" + window + R"(
[[variant]]
name = "One"
information = "info.txt"
licence = "info.txt"
[[variant.file]]
source = "info.txt"
[[variant]]
name = "Two"
[[variant.file]]
source = "info.txt"
)";
}

// Builds the same manifest at both DPI settings and checks the window, the font, the button bar
// and, for each page, its ids, bands, side picture and that every control fits its area.
TEST_F(WizardLook, TheDefaultLookFitsItsBandsAtBothDpiAndKeepsTheIdsThePagesLookFor) {
    // Build reads info.txt from the folder, so the file has to exist before any build.
    folder_.Write("info.txt", "text");
    // The ids each page procedure looks for.
    const std::vector<std::pair<uint8_t, std::vector<uint16_t>>> ids = {
        {kPageWelcome, {1000, 1001, 1002, 1003}},
        {kPageInformation, {1000, 1001}},
        {kPageLicence, {1000, 1001, 1002, 1003}},
        {kPageFolder, {1000, 1001, 1002, 1003, 1004, 1005, 1016, 1017, 1018, 1019}},
        {kPageConfirmation, {1000, 1001, 1002, 1003}},
        {kPageProgress, {1000, 1001, 1008, 1009, 1010}},
        {kPageEnd, {1000, 1001, 1002, 1003, 1014, 1015}},
        {kPageVersionChoice, {1000, 1001, 1021, 1022}},
    };
    // The 120 DPI row is the 96 DPI row times 1.25 with halves rounded up: 46 gives 57.5, so 58,
    // and 58 gives 72.5, so 73. The font is 8 points: 8 * 96 / 72 is about 10.7, so -11, and 8 *
    // 120 / 72 is about 13.3, so -13.
    struct Case {
        const char* window;
        int32_t width, height, bar, header, side, font;
    } cases[] = {
        {"", 500, 360, 46, 58, 164, -11},
        {"[setup.window]\ndpi = 120\n", 625, 450, 58, 73, 205, -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ReadPackage read;
        const Config config = Build(EveryPage(c.window), &read);
        EXPECT_EQ(config.width, c.width);
        EXPECT_EQ(config.height, c.height);
        EXPECT_EQ(config.barHeight, c.bar);
        EXPECT_EQ(config.fontHeight, c.font) << "8 points";
        EXPECT_EQ(config.face, "Tahoma");
        // Exactly three bar controls; their ids are then compared as a set, so their order does
        // not matter.
        ASSERT_EQ(config.bar.size(), 3u);
        std::set<uint16_t> barIds;
        for (const Control& b : config.bar) {
            barIds.insert(b.id);
            // Bar controls are placed in the bar's own coordinates: the window's width by the
            // bar's height.
            EXPECT_TRUE(Inside(b.rect, c.width, c.bar)) << "bar control " << b.id;
        }
        EXPECT_EQ(barIds, (std::set<uint16_t>{kIdNext, kIdCancel, kIdBack}));

        const ReadChunk* table = read.Find(kChunkPictureTable);
        ASSERT_NE(table, nullptr);
        for (const auto& [type, wanted] : ids) {
            SCOPED_TRACE("page type " + std::to_string(type));
            // An ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(config.pages[type].has_value());
            const Page& page = *config.pages[type];
            for (uint16_t id : wanted) EXPECT_NE(page.Find(id), nullptr) << "id " << id;
            std::set<uint16_t> headerIds;
            for (const Control& h : page.headerControls) headerIds.insert(h.id);
            EXPECT_EQ(headerIds, (std::set<uint16_t>{kIdPageTitle, kIdPageSubtitle}));

            // Only welcome and end get the side panel and its picture; every other page must have
            // side width 0 and picture 0.
            const bool exterior = type == kPageWelcome || type == kPageEnd;
            EXPECT_EQ(page.sideWidth, exterior ? c.side : 0);
            EXPECT_EQ(page.sidePicture != 0, exterior) << "the side picture only on welcome/end";
            EXPECT_EQ(page.headerHeight, c.header);
            EXPECT_EQ(page.headerPicture, 0);
            EXPECT_EQ(page.headerColour, 0x00FFFFFF);
            EXPECT_TRUE(page.flags & kHeaderEtchedLine);
            // The drawn side picture is the side width by the client height less the bar: 164 x
            // 314 at 96 DPI and 205 x 392 at 120 DPI.
            if (exterior)
                EXPECT_EQ(TablePictureSize(table->body, page.sidePicture),
                          std::make_pair(c.side, c.height - c.bar))
                    << "the side picture fills the panel";

            // Body controls are measured in the area right of the side panel and below the header
            // band; the welcome page at 96 DPI gives 500 - 164 = 336 by 360 - 46 - 58 = 256, the
            // area named in the error test.
            const int32_t areaWidth = c.width - page.sideWidth;
            for (const Control& k : page.controls)
                EXPECT_TRUE(Inside(k.rect, areaWidth, c.height - c.bar - c.header))
                    << "control " << k.id;
            for (const Control& k : page.headerControls)
                EXPECT_TRUE(Inside(k.rect, areaWidth, c.header)) << "header control " << k.id;
        }
        // These slot numbers must stay empty, since no page of the standard sequence uses them.
        for (uint8_t type : {7, 8, 9, 11, 12}) EXPECT_FALSE(config.pages[type].has_value());
    }
}

// ---- The manifest's changes ----

TEST_F(WizardLook, PageStyleThenEachPageChangesColoursSizesPicturesAndControls) {
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("logo.png", Png(24, 20));
    folder_.WriteBytes("side.bmp", Bmp(100, 80));
    ReadPackage read;
    // The font, the bar and page-style apply to the whole wizard; welcome and folder then override
    // them page by page. The variant shows only welcome, folder, progress and end.
    const Config config = Build(R"(
[product]
name = "Look"
[setup.font]
face = "Segoe UI"
size = 9
[setup.button-bar]
height = 50
[[setup.button-bar.control]]
id = 2
rect = [400, 10, 490, 40]
[setup.page-style]
page-colour = "#F0F0FF"
header-text-colour = "#000080"
header-picture = "logo.png"
header-picture-frame = true
[setup.page.welcome]
side-picture = "side.bmp"
side-colour = "#102030"
side-line = true
header-height = 0
[[setup.page.welcome.control]]
id = 1001
remove = true
[[setup.page.welcome.control]]
id = 1003
rect = [20, 200, 300, 230]
[[setup.page.welcome.control]]
id = 1100
kind = "group-box"
rect = [10, 150, 320, 240]
[setup.page.folder]
side-width = 100
header-picture = "none"
header-picture-right = false
default-controls = false
[[setup.page.folder.control]]
id = 1004
kind = "edit"
rect = [20, 20, 300, 42]
[[setup.page.folder.header-control]]
id = 1046
kind = "static"
[[variant]]
pages = ["welcome", "folder", "progress", "end"]
[[variant.file]]
source = "info.txt"
)",
                                &read);
    EXPECT_EQ(config.face, "Segoe UI");
    // 9 points at 96 DPI is 9 * 96 / 72 = 12 pixels, stored negative as the default -11 is.
    EXPECT_EQ(config.fontHeight, -12) << "9 points at 96 DPI";
    EXPECT_EQ(config.barHeight, 50);
    ASSERT_EQ(config.bar.size(), 3u);
    // The third bar control is Cancel and carries the manifest's rectangle [400, 10, 490, 40]; the
    // other bar controls keep their defaults.
    EXPECT_EQ(config.bar[2].id, kIdCancel);
    EXPECT_EQ(config.bar[2].rect.left, 400);
    EXPECT_EQ(config.bar[2].rect.bottom, 40);

    const Page& welcome = *config.pages[kPageWelcome];
    // Colours are stored as 0x00BBGGRR: "#F0F0FF" becomes 0x00FFF0F0, "#000080" becomes 0x00800000
    // and "#102030" becomes 0x00302010.
    EXPECT_EQ(welcome.pageColour, 0x00FFF0F0) << "page-style reaches every page";
    EXPECT_EQ(welcome.headerTextColour, 0x00800000);
    // header-height = 0 removes the band, so its controls and the page-style header picture are
    // dropped as well.
    EXPECT_EQ(welcome.headerHeight, 0);
    EXPECT_TRUE(welcome.headerControls.empty()) << "no band, no band controls";
    EXPECT_EQ(welcome.headerPicture, 0) << "no band, no band picture";
    EXPECT_EQ(welcome.sideColour, 0x00302010);
    // The welcome page keeps the default 164-pixel width while showing the author's 100 x 80
    // picture (checked below), so the picture is not resized to the panel.
    EXPECT_EQ(welcome.sideWidth, 164);
    EXPECT_EQ(welcome.flags & (kSideEtchedLine | kHeaderPictureFramed),
              uint32_t{kSideEtchedLine | kHeaderPictureFramed});
    // A remove entry drops 1001; an entry with only rect moves 1003 and keeps its kind; 1100 is
    // new and so brings both kind and rect.
    EXPECT_EQ(welcome.Find(1001), nullptr);
    ASSERT_NE(welcome.Find(1003), nullptr);
    EXPECT_EQ(welcome.Find(1003)->rect.top, 200);
    EXPECT_EQ(welcome.Find(1003)->kind, kControlRichText) << "only the rectangle changed";
    ASSERT_NE(welcome.Find(1100), nullptr);
    EXPECT_EQ(welcome.Find(1100)->kind, kControlGroupBox);
    EXPECT_EQ(welcome.Find(1100)->style, 0x50000007u) << "a group box's usual style";

    const Page& folder = *config.pages[kPageFolder];
    // Setting side-width on a page that has no side panel by default gives it one, together with a
    // drawn picture 100 wide and 360 - 50 = 310 high, since this bar is 50 high.
    EXPECT_EQ(folder.sideWidth, 100);
    EXPECT_NE(folder.sidePicture, 0) << "a drawn picture for the narrower panel";
    EXPECT_EQ(folder.headerPicture, 0);
    // default-controls = false leaves only the manifest's edit, with the style values the builder
    // gives that kind; the header keeps its two default controls, and 1046 changes kind but stays
    // where it was.
    ASSERT_EQ(folder.controls.size(), 1u) << "default-controls = false";
    EXPECT_EQ(folder.controls[0].style, 0x50010080u);
    EXPECT_EQ(folder.controls[0].exStyle, 0x200u);
    ASSERT_EQ(folder.headerControls.size(), 2u);
    EXPECT_EQ(folder.headerControls[0].kind, kControlStatic);
    EXPECT_EQ(folder.headerControls[0].rect.left, 15) << "kind changed, place kept";

    // Progress has no settings of its own, so it shows the page-style logo at the right and
    // centred, and its title stops before the logo's 24-pixel width.
    const Page& progress = *config.pages[kPageProgress];
    EXPECT_NE(progress.headerPicture, 0);
    EXPECT_EQ(progress.flags & (kHeaderPictureRight | kHeaderPictureCentredY),
              uint32_t{kHeaderPictureRight | kHeaderPictureCentredY})
        << "a header picture sits at the right, centred";
    EXPECT_LE(progress.headerControls[0].rect.right, 500 - 24) << "the title leaves it room";
    EXPECT_NE(welcome.sidePicture, config.pages[kPageEnd]->sidePicture)
        << "the author's picture on welcome, the drawn one on end";

    const ReadChunk* table = read.Find(kChunkPictureTable);
    ASSERT_NE(table, nullptr);
    // The table's first word is its picture count.
    EXPECT_EQ(ReadU32(table->body.data()), 4u) << "side.bmp, logo.png, two drawn pictures";
    // The drawn pictures are the side widths, 100 and 164, by 310.
    EXPECT_EQ(TablePictureSize(table->body, folder.sidePicture), std::make_pair(100, 310));
    EXPECT_EQ(TablePictureSize(table->body, config.pages[kPageEnd]->sidePicture),
              std::make_pair(164, 310));
    EXPECT_EQ(TablePictureSize(table->body, welcome.sidePicture), std::make_pair(100, 80));
    EXPECT_EQ(TablePictureSize(table->body, progress.headerPicture), std::make_pair(24, 20));
}

// A full-screen window with two backgrounds at 120 DPI and a styled title.
TEST_F(WizardLook, BackgroundPicturesComeWithTheirScreenSizesAndTheTitleWithItsStyle) {
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("small.jpg", Jpeg(64, 48));
    folder_.WriteBytes("large.png", Png(80, 60));
    ReadPackage read;
    Build(R"(
[product]
name = "Look"
[setup.window]
mode = "full-screen"
dpi = 120
background = ["small.jpg", "large.png"]
title-style = { colour = "#FFFF00", align = "right", font = { face = "Arial", size = 24 } }
[[variant]]
[[variant.file]]
source = "info.txt"
)",
          &read);
    // Chunk ids in file order, so that the test can check which chunks sit next to each other.
    std::vector<uint16_t> ids;
    for (const ReadChunk& c : read.chunks) ids.push_back(c.id);
    const auto screens = std::find(ids.begin(), ids.end(), kChunkScreenSizes);
    ASSERT_NE(screens, ids.end());
    EXPECT_EQ(*(screens + 1), kChunkBackgroundPicture) << "the table comes before the pictures";
    EXPECT_EQ(*(screens + 2), kChunkBackgroundPicture);

    const Bytes& table = read.Find(kChunkScreenSizes)->body;
    // 20 bytes: a 4-byte count and then a width and height pair for each background, in manifest
    // order.
    ASSERT_EQ(table.size(), 20u);
    EXPECT_EQ(ReadU32(&table[0]), 2u);
    EXPECT_EQ(ReadI32(&table[4]), 64);
    EXPECT_EQ(ReadI32(&table[8]), 48);
    EXPECT_EQ(ReadI32(&table[12]), 80);
    EXPECT_EQ(ReadI32(&table[16]), 60);
    // The second background chunk holds large.png as a BMP file: 14 header bytes, 40 info bytes
    // and 60 rows of 80 * 3 = 240 bytes, already a multiple of 4. Its size field at 2 is the whole
    // file, and its pixel offset at 10 is 14 + 40.
    const Bytes& large = read.Find(kChunkBackgroundPicture, 1)->body;
    ASSERT_EQ(large.size(), 14u + 40 + 80 * 3 * 60);
    EXPECT_EQ(large[0], 'B');
    EXPECT_EQ(ReadU32(&large[2]), large.size());
    EXPECT_EQ(ReadU32(&large[10]), 54u);
    EXPECT_EQ(ReadI32(&large[14 + 4]), 80);

    const Bytes& title = read.Find(kChunkTitleText)->body;
    // The stored title ends with its zero byte.
    EXPECT_EQ(std::string(title.begin(), title.end()), std::string("Look\0", 5))
        << "full-screen: the product name by default";
    const Bytes& style = read.Find(kChunkTitleStyle)->body;
    // A 72-byte style: "#FFFF00" as 0x0000FFFF, a right alignment stored as 1, and a font height
    // of 24 * 120 / 72 = 40, made negative, with the face 28 bytes after the height as in the
    // wizard font.
    ASSERT_EQ(style.size(), 72u);
    EXPECT_EQ(ReadU32(&style[4]), 0x0000FFFFu);  // text colour
    EXPECT_EQ(ReadU32(&style[8]), 1u);           // right
    EXPECT_EQ(ReadI32(&style[12]), -40) << "24 points at 120 DPI";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&style[12 + 28])), "Arial");
}

// Each broken manifest must give an error that contains the expected fragment and takes one line.
TEST_F(WizardLook, WrongLookKeysAndPicturesAreOneLineErrorsNamingThem) {
    folder_.Write("info.txt", "text");
    // The file starts with the PNG signature, so it is read as a PNG and the decoder's reason
    // appears in parentheses.
    folder_.Write("broken.png", "\x89PNG\r\n\x1a\n not really");
    const std::string head = "[product]\nname = \"Look\"\n";
    const std::string tail = "[[variant]]\n[[variant.file]]\nsource = \"info.txt\"\n";
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {head + "[setup.window]\ndpi = 100\n" + tail,
         "look.toml:4:7: 'setup.window.dpi' must be 96 or 120"},
        {head + "[setup.page.welcom]\n" + tail,
         "unknown page 'setup.page.welcom' (did you mean 'welcome'?)"},
        {head + "[setup.page.licence]\n" + tail,
         "'setup.page.licence' describes a page that no variant shows"},
        {head + "[setup.page.welcome]\nside-colour = \"blue\"\n" + tail,
         "'setup.page.welcome.side-colour' must be a colour"},
        {head + "[setup.page.welcome]\nside-lines = true\n" + tail,
         "unknown key 'setup.page.welcome.side-lines' (did you mean 'side-line'?)"},
        {head + "[setup.page.welcome]\nside-width = 600\n" + tail,
         "the welcome page: the side width 600 leaves no room"},
        {head + "[[setup.page.welcome.control]]\nid = 1100\nrect = [1, 2, 3, 4]\n" + tail,
         "a new control needs 'kind' and 'rect'"},
        {head + "[[setup.page.welcome.control]]\nid = 1099\nremove = true\n" + tail,
         "the welcome page has no control 1099 to remove"},
        {head + "[[setup.page.welcome.control]]\nid = 1003\nrect = [20, 200, 400, 230]\n" + tail,
         "the welcome page: control 1003 at [20, 200, 400, 230] does not fit its area of 336 x "
         "256"},
        {head + "[[setup.page.welcome.control]]\nid = 1003\nrect = [20, 200, 10]\n" + tail,
         "'setup.page.welcome.control.rect' must be [left, top, right, bottom]"},
        {head + "[[setup.page.welcome.control]]\nid = 1003\nkind = \"slider\"\n" + tail,
         "has the unknown value \"slider\""},
        {head + "[setup.window]\nwidth = 320\nheight = 240\n" + tail,
         "look.toml: the welcome page: control 1002 at [20, 104, 136, 96] does not fit its area of "
         "156 x 136"},
        {head + "[setup.font]\nsize = 8\nheight = -11\n" + tail, "not both"},
        {head + "[setup.page-style]\nheader-picture = \"missing.png\"\n" + tail,
         "missing.png' cannot be opened"},
        {head + "[setup.page-style]\nheader-picture = \"broken.png\"\n" + tail,
         "broken.png': not a readable PNG, BMP or JPEG picture (Corrupt PNG)"},
        {head + "[setup.window]\nbackground = [\"info.txt\"]\n" + tail,
         "look.toml:4:15: picture '"},
        {head + "[setup.window]\nbackground = [\"info.txt\"]\n" + tail,
         "info.txt': not a readable PNG, BMP or JPEG picture"},
    };
    // Every case checks both rules: the fragment appears in the message and the message has no
    // line break.
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.text);
        EXPECT_NE(message.find(c.says), std::string::npos) << c.text << "\n=> " << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// ---- Larger copies for displays of more DPI ----

// Picture `index` of the picture table `chunk` (0x1436, or 0x1449 for the
// larger copies), found by the installer's own reader; false for none.
bool FindPicture(const ReadPackage& read, uint16_t chunk, int32_t index, PictureView* view) {
    // FindTablePicture gets the body's pointer and size; a package without that chunk gives false.
    const ReadChunk* table = read.Find(chunk);
    return table && FindTablePicture(table->body.data(), static_cast<uint32_t>(table->body.size()),
                                     index, view);
}

std::pair<int32_t, int32_t> SizeOf(const PictureView& view) { return {view.width, view.height}; }

// Red, green and blue of pixel (x, y) of a 24-bit picture, y = 0 the top row.
std::array<int, 3> PixelAt(const PictureView& view, int32_t x, int32_t y) {
    // Rows are padded to 4 bytes, so width 20 gives 60 and width 10 gives 32. The rows run
    // bottom-up, so y = 0 is the last row, and each pixel is stored blue, green, red, hence the
    // reversed return.
    const uint32_t stride = (static_cast<uint32_t>(view.width) * 3 + 3) & ~3u;
    const uint8_t* px = view.bits + static_cast<size_t>(view.height - 1 - y) * stride + 3 * x;
    return {px[2], px[1], px[0]};
}

// A picture list must be either one picture or a picture and its copy at twice the size; good
// lists build both tables, and bad ones give errors that state the rule.
TEST_F(WizardLook, APictureListGivesItsCopyAtTwiceTheSizeOrAnErrorSayingWhatToDo) {
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("side.png", Png(10, 8));
    // The copies' transparent top-left pixels show which colour each copy is laid over.
    folder_.WriteBytes("side@2x.png", Png(20, 16, 0));  // its top-left pixel transparent
    folder_.WriteBytes("wide@2x.png", Png(20, 15));
    folder_.WriteBytes("logo.png", Png(6, 4));
    folder_.WriteBytes("logo@2x.png", Png(12, 8, 0));
    // The list is the fifth line; its second file starts at column 29.
    const std::string head =
        "[product]\nname = \"Look\"\n[setup.page.welcome]\nside-colour = \"#336699\"\n";
    // The variant shows only the welcome page, so the picture lists below are the only ones the
    // builder reads.
    const std::string tail =
        "[[variant]]\npages = [\"welcome\"]\n[[variant.file]]\nsource = \"info.txt\"\n";
    struct Case {
        const char* key;
        std::vector<std::string> says;  // empty: builds
    } cases[] = {
        {"side-picture = [\"side.png\", \"side@2x.png\"]\n"
         "header-picture = [\"logo.png\", \"logo@2x.png\"]\n",
         {}},
        {"side-picture = [\"side.png\", \"wide@2x.png\"]\n",
         {"look.toml:5:29: the larger copy '", "wide@2x.png' is 20 x 15 pixels, but its picture '",
          "side.png' is 10 x 8 pixels: give a copy of exactly twice its width and height (20 x 16 "
          "pixels), or the picture alone"}},
        {"side-picture = [\"side.png\", \"side@2x.png\", \"side@3x.png\"]\n",
         {"look.toml:5:16: 'setup.page.welcome.side-picture' lists 3 files; give a picture, or the "
          "picture and its copy at twice its width and height: [\"side.png\", \"side@2x.png\"]"}},
        {"header-picture = [\"logo.png\"]\n",
         {"look.toml:5:18: 'setup.page.welcome.header-picture' lists 1 file; give a picture"}},
        {"side-picture = [\"side.png\", \"gone@2x.png\"]\n",
         {"look.toml:5:29: picture '", "gone@2x.png' cannot be opened"}},
    };
    // Error cases stop after their checks; the good case goes on to read both tables.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (!c.says.empty()) {
            const std::string message = ErrorOf(head + c.key + tail);
            for (const std::string& part : c.says)
                EXPECT_NE(message.find(part), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
            continue;
        }
        ReadPackage read;
        const Config config = Build(head + c.key + tail, &read);
        const Page& welcome = *config.pages[kPageWelcome];
        // The views start zeroed, and FindPicture fills them in.
        PictureView side{}, sideCopy{}, logo{}, logoCopy{};
        ASSERT_TRUE(FindPicture(read, kChunkPictureTable, welcome.sidePicture, &side));
        ASSERT_TRUE(FindPicture(read, kChunkLargePictureTable, welcome.sidePicture, &sideCopy));
        ASSERT_TRUE(FindPicture(read, kChunkPictureTable, welcome.headerPicture, &logo));
        ASSERT_TRUE(FindPicture(read, kChunkLargePictureTable, welcome.headerPicture, &logoCopy));
        EXPECT_EQ(SizeOf(side), std::make_pair(10, 8));
        EXPECT_EQ(SizeOf(sideCopy), std::make_pair(20, 16));
        EXPECT_EQ(SizeOf(logo), std::make_pair(6, 4));
        EXPECT_EQ(SizeOf(logoCopy), std::make_pair(12, 8));
        // Each copy is laid over its own band's colour, as its picture is.
        EXPECT_EQ(PixelAt(sideCopy, 0, 0), (std::array<int, 3>{0x33, 0x66, 0x99}));
        EXPECT_EQ(PixelAt(logoCopy, 0, 0), (std::array<int, 3>{0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(PixelAt(sideCopy, 3, 2), (std::array<int, 3>{30, 40, 100}));
    }
}

// Without side-picture, welcome and end share one drawn picture of panel size at both DPI
// settings, and no copies table is written.
TEST_F(WizardLook, TheDrawnSidePictureFillsThePanelAndCarriesNoCopyAtEitherDpi) {
    folder_.Write("info.txt", "text");
    for (const char* dpi : {"96", "120"}) {
        SCOPED_TRACE(dpi);
        ReadPackage read;
        const Config config =
            Build(std::string("[product]\nname = \"Look\"\n[setup.window]\ndpi = ") + dpi +
                      "\n[[variant]]\n[[variant.file]]\nsource = \"info.txt\"\n",
                  &read);
        // Both pages keep their defaults, so the builder can give them one picture.
        const Page &welcome = *config.pages[kPageWelcome], &end = *config.pages[kPageEnd];
        EXPECT_EQ(welcome.sidePicture, end.sidePicture) << "one drawn picture for both pages";
        PictureView picture{};
        ASSERT_TRUE(FindPicture(read, kChunkPictureTable, welcome.sidePicture, &picture));
        EXPECT_EQ(SizeOf(picture),
                  std::make_pair(welcome.sideWidth, config.height - config.barHeight));
        // The installer scales the soft picture itself: no 40 KB copy.
        EXPECT_EQ(read.Find(kChunkLargePictureTable), nullptr);
    }
}

// The 120 DPI flag in the configuration record is set only when the manifest asks for 120; leaving
// dpi out counts the same as 96.
TEST_F(WizardLook, OnlyTheDpi120LayoutIsMarkedAsLaidOutFor120Dpi) {
    folder_.Write("info.txt", "text");
    struct Case {
        const char* window;
        bool marked;
    } cases[] = {
        {"", false}, {"[setup.window]\ndpi = 96\n", false}, {"[setup.window]\ndpi = 120\n", true}};
    for (const Case& c : cases) {
        const Config config = Build(std::string("[product]\nname = \"Look\"\n") + c.window +
                                    "[[variant]]\n[[variant.file]]\nsource = \"info.txt\"\n");
        // The flag is compared as a bool, so its bit value does not matter.
        EXPECT_EQ((config.flags & kDesignedFor120Dpi) != 0, c.marked) << c.window;
    }
}

// A picture is stored once however many pages show it, with or without its
// copy; copy n belongs to picture n, and the copies' table ends at the last
// picture that has one.
TEST_F(WizardLook, ThePictureAndCopyTablesStayAlignedWhenPicturesAreShared) {
    // side.png appears on two pages, once without its copy and once with it; logo.png is shared
    // through page-style; badge has a copy; stamp, the last picture, has none.
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("side.png", Png(10, 8));
    folder_.WriteBytes("side@2x.png", Png(20, 16));
    folder_.WriteBytes("logo.png", Png(6, 4));
    folder_.WriteBytes("badge.png", Png(5, 5));
    folder_.WriteBytes("badge@2x.png", Png(10, 10));
    folder_.WriteBytes("stamp.png", Png(3, 3));
    const std::string manifest = R"(
[product]
name = "Look"
[setup.page-style]
header-picture = "logo.png"
[setup.page.welcome]
side-picture = "side.png"
[setup.page.folder]
header-picture = ["badge.png", "badge@2x.png"]
[setup.page.end]
side-picture = ["side.png", "side@2x.png"]
header-picture = "stamp.png"
[[variant]]
pages = ["welcome", "folder", "progress", "end"]
[[variant.file]]
source = "info.txt"
)";
    ReadPackage read;
    const Config config = Build(manifest, &read);
    const Page &welcome = *config.pages[kPageWelcome], &folder = *config.pages[kPageFolder],
               &progress = *config.pages[kPageProgress], &end = *config.pages[kPageEnd];
    // Numbered in the order first used: side, logo, badge, stamp.
    EXPECT_EQ(welcome.sidePicture, 1);
    // The end page's listing adds the copy to picture 1, which welcome already stored.
    EXPECT_EQ(end.sidePicture, 1) << "the welcome page's picture, now with its copy";
    EXPECT_EQ(welcome.headerPicture, 2);
    EXPECT_EQ(progress.headerPicture, 2);
    EXPECT_EQ(folder.headerPicture, 3);
    EXPECT_EQ(end.headerPicture, 4);
    EXPECT_EQ(ReadU32(read.Find(kChunkPictureTable)->body.data()), 4u);
    // The copies table has entries for pictures 1 to 3; picture 4, the stamp, comes after the last
    // copy and gets no entry at all.
    EXPECT_EQ(ReadU32(read.Find(kChunkLargePictureTable)->body.data()), 3u)
        << "the stamp after the last copy has no entry";

    struct Copy {
        int32_t index;
        std::pair<int32_t, int32_t> size;  // 0 x 0: none
    } copies[] = {{1, {20, 16}}, {2, {0, 0}}, {3, {10, 10}}, {4, {0, 0}}};
    // A 0 x 0 size means FindPicture must give false: picture 2 has an empty entry and picture 4
    // is past the table's end.
    for (const Copy& c : copies) {
        PictureView copy{};
        const bool found = FindPicture(read, kChunkLargePictureTable, c.index, &copy);
        EXPECT_EQ(found, c.size.first != 0) << "picture " << c.index;
        if (found) EXPECT_EQ(SizeOf(copy), c.size) << "picture " << c.index;
    }
    std::vector<uint16_t> ids;
    for (const ReadChunk& chunk : read.chunks) ids.push_back(chunk.id);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kChunkLargePictureTable), 1);
    // The copies table is the third chunk, right after the picture table.
    EXPECT_EQ(ids.at(2), kChunkLargePictureTable) << "right after the picture table";

    // The same manifest gives the same bytes.
    const kpack::Manifest parsed = kpack::ParseManifest(manifest, folder_.path(), "look.toml");
    // Two builds from one parsed manifest must give identical bytes, numbering and table order
    // included.
    EXPECT_EQ(kpack::BuildPackage(parsed), kpack::BuildPackage(parsed));

    // Without any copy there is no table of copies.
    ReadPackage plain;
    // Only a side picture without any copy, so the picture table exists and the copies table does
    // not.
    Build(R"(
[product]
name = "Look"
[setup.page-style]
side-picture = "side.png"
[[variant]]
[[variant.file]]
source = "info.txt"
)",
          &plain);
    EXPECT_NE(plain.Find(kChunkPictureTable), nullptr);
    EXPECT_EQ(plain.Find(kChunkLargePictureTable), nullptr);
}

// ---- Picture conversion ----

TEST(PictureFile, PngBmpAndJpegBecomeBottomUpRowsOfBlueGreenRed) {
    // The JPEG case gets a tolerance of 8 because its colours pass through lossy compression.
    struct Case {
        const char* kind;
        Bytes file;
        int tolerance;
    } cases[] = {{"png", Png(3, 2), 0}, {"bmp", Bmp(3, 2), 0}, {"jpeg", Jpeg(3, 2), 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const kpack::Picture picture = kpack::DecodePicture(c.file, c.kind, 0);
        ASSERT_EQ(picture.width, 3);
        ASSERT_EQ(picture.height, 2);
        // A packed DIB: the 40-byte info header directly followed by the rows, with no file
        // header.
        const Bytes dib = kpack::PackedDib(picture);
        // 3 pixels of 3 bytes, padded to 12 bytes a row.
        ASSERT_EQ(dib.size(), 40u + 12 * 2);
        EXPECT_EQ(ReadU32(&dib[0]), 40u);
        EXPECT_EQ(ReadI32(&dib[4]), 3);
        EXPECT_EQ(ReadI32(&dib[8]), 2) << "positive height: bottom-up";
        EXPECT_EQ(ReadU16(&dib[12]), 1);
        EXPECT_EQ(ReadU16(&dib[14]), 24);
        EXPECT_EQ(ReadU32(&dib[16]), 0u) << "uncompressed";
        // Offset 20 holds the pixel data size, 12 * 2 = 24.
        EXPECT_EQ(ReadU32(&dib[20]), 24u);
        EXPECT_EQ(ReadU32(&dib[32]), 0u) << "no colour table";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Row 0 of the file is the picture's bottom row (y = 1).
                const uint8_t* px = &dib[40 + (1 - y) * 12 + 3 * x];
                // The fixture's pixel (x, y) is red 10x, green 20y, blue 100, stored blue first.
                const int want[3] = {100, 20 * y, 10 * x};  // blue, green, red
                const int got[3] = {px[0], px[1], px[2]};
                // The JPEG case is picked by comparing file bytes with cases[2]; it has one
                // uniform colour, not the pattern.
                if (c.file == cases[2].file) {
                    EXPECT_NEAR(got[0], 50, c.tolerance);
                    EXPECT_NEAR(got[1], 100, c.tolerance);
                    EXPECT_NEAR(got[2], 200, c.tolerance);
                } else {
                    for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], want[k]) << x << "," << y;
                }
            }
        // Byte 9 of the bottom row is the first padding byte after its 9 pixel bytes.
        EXPECT_EQ(dib[40 + 9], 0) << "padding";
    }
}

// A pixel's colour is blended over the matte by its alpha, so alpha 0 gives the matte exactly and
// alpha 128 gives a mix.
TEST(PictureFile, TransparencyIsLaidOverTheBandColour) {
    // The top-left pixel (0, 0, 100) at alpha 0 and 128 over a matte of
    // red 0x40, green 0x80, blue 0xC0.
    const uint32_t matte = 0x00C08040;
    const kpack::Picture clear = kpack::DecodePicture(Png(2, 2, 0), "clear", matte);
    EXPECT_EQ(clear.rgb[0], 0x40);
    EXPECT_EQ(clear.rgb[1], 0x80);
    EXPECT_EQ(clear.rgb[2], 0xC0);
    const kpack::Picture half = kpack::DecodePicture(Png(2, 2, 128), "half", matte);
    // The blend rounds: red is (0 * 128 + 64 * 127 + 127) / 255 = 8255 / 255 = 32, and blue is
    // (100 * 128 + 192 * 127 + 127) / 255 = 37311 / 255 = 146.
    EXPECT_EQ(half.rgb[0], (0 * 128 + 0x40 * 127 + 127) / 255);
    EXPECT_EQ(half.rgb[2], (100 * 128 + 0xC0 * 127 + 127) / 255);
    // rgb holds 3 bytes a pixel, top row first, red first, so rgb[3] is the red of pixel (1, 0),
    // which is 10 * 1.
    EXPECT_EQ(half.rgb[3], 10) << "opaque pixels stay";
}

// An empty file, a PNG cut to 40 bytes, a bare GIF header, and a BMP header with no pixels behind
// it must each be refused.
TEST(PictureFile, BadPicturesAreRefusedNamingTheFile) {
    Bytes png = Png(4, 4);
    Bytes cut(png.begin(), png.begin() + 40);
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    Bytes huge = {'B', 'M'};  // a BMP header announcing 5000 x 5000 pixels
    huge.resize(54, 0);
    // Pixel data at 54, a 40-byte info header, 5000 x 5000 pixels, 1 plane and 24 bits, written as
    // little-endian fields.
    WriteU32(&huge[10], 54);
    WriteU32(&huge[14], 40);
    WriteU32(&huge[18], 5000);
    WriteU32(&huge[22], 5000);
    WriteU16(&huge[26], 1);
    WriteU16(&huge[28], 24);
    for (const Bytes& file : {Bytes{}, cut, gif, huge}) {
        try {
            kpack::DecodePicture(file, "picture 'x.png'", 0);
            ADD_FAILURE() << "accepted " << file.size() << " bytes";
        } catch (const kpack::PackError& error) {
            // rfind with start 0 checks only for a prefix: the message must begin with the name
            // passed to DecodePicture.
            EXPECT_EQ(std::string(error.what()).rfind("picture 'x.png': ", 0), 0u) << error.what();
        }
    }
}

// ---- inspect ----

TEST_F(WizardLook, InspectNamesPagesControlsPicturesAndTheBackground) {
    // A full-screen package with a background, a marked-up title and a progress page with its own
    // header picture, built and written for InspectPackage to describe.
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("logo.png", Png(24, 20));
    folder_.WriteBytes("bg.png", Png(40, 30));
    const Bytes package = kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Look"
[setup.window]
mode = "full-screen"
background = "bg.png"
title = "Look <b>2</b>"
[setup.page.progress]
header-picture = "logo.png"
[[variant]]
pages = ["welcome", "progress"]
[[variant.file]]
source = "info.txt"
)",
                                                                   folder_.path()));
    // WriteBytes returns the path it wrote, which InspectPackage then opens.
    const std::string path = folder_.WriteBytes("look.pkg", kpack::PackageFileBytes(package));
    std::ostringstream out;
    // Zero for a sound package; on failure the full output is printed.
    EXPECT_EQ(kpack::InspectPackage(path, out), 0) << out.str();
    const std::string text = out.str();
    // "picture 1 at 12" follows from a two-picture table: a 4-byte count and two 4-byte offsets.
    // The side picture is 164 x (360 - 46), and the logo's 1480 bytes are 40 + 72 * 20.
    for (const char* expected : {
             "welcome at ",
             "header height 58, side width 164",
             "flags: header-line header-picture-centred header-picture-right",
             "colours: page #FFFFFF, text system, box system, side system, header #FFFFFF",
             "pictures: side 1, header none",
             "pictures: side none, header 2",
             "rich-text id 1000 at (20,12)-(316,58) style 0x50000804",
             "progress-bar id 1009 at (20,40)-(430,58) style 0x50000001",
             "header rich-text id 1046 at (15,8)-(",
             "push-button id 1045 at (242,13)-(322,36)",
             "picture table: 2 pictures",
             "picture 1 at 12: 164 x 314, 24 bits, ",
             ": 24 x 20, 24 bits, 1480 bytes",
             "background pictures for the screen sizes: 40 x 30",
             "background picture 1: 40 x 30, 24 bits, 3640 bytes",
             "title: \"Look <b>2</b>\"",
             "title style: colour #FFFFFF, shadow #000000, left, font \"Tahoma\" height -32 "
             "weight 700 italic",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\n"
                                                          << text;
}

// The package with its table of larger copies replaced by `copies`: the
// chunk stream is rewritten around it, the archive stays as it is.
Bytes WithCopyTable(const Bytes& package, const Bytes& copies) {
    size_t at = 1026;  // the chunk stream after the marker at 1020
    // Chunk headers are 8 bytes, an id at 0 and a body size at 4; the walk jumps header by header
    // and throws through .at() if the copies chunk is missing.
    while (ReadU16(&package.at(at)) != kChunkLargePictureTable)
        at += 8 + ReadU32(&package.at(at + 4));
    // The bytes before the chunk are kept, the new chunk goes in with flags 0, and everything
    // after the old chunk's body follows unchanged.
    Bytes out(package.begin(), package.begin() + at);
    kpack::AppendChunk(out, kChunkLargePictureTable, 0, copies);
    out.insert(out.end(), package.begin() + at + 8 + ReadU32(&package.at(at + 4)), package.end());
    return out;
}

// Inspect lists which pictures have a copy, and marks the package damaged when a copy's size,
// index or offset is wrong.
TEST_F(WizardLook, InspectListsWhichPicturesHaveALargerCopyAndChecksTheirSizes) {
    folder_.Write("info.txt", "text");
    folder_.WriteBytes("logo.png", Png(24, 20));
    folder_.WriteBytes("logo@2x.png", Png(48, 40));
    const Bytes package =
        kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Look"
[build]
chunk-compression = "none"
[setup.window]
dpi = 120
[setup.page-style]
header-picture = ["logo.png", "logo@2x.png"]
[[variant]]
pages = ["welcome", "progress"]
[[variant.file]]
source = "info.txt"
)",
                                                                         folder_.path())));
    // In a table of two entries the copy starts at 4 + 2 * 4 = 12.
    std::ostringstream out;
    EXPECT_EQ(kpack::InspectPackage(folder_.WriteBytes("look.pkg", package), out), 0) << out.str();
    // Picture 1 is the drawn side picture (205 x 392 at 120 DPI), without a
    // copy; 2 the logo, with its copy.
    for (const char* expected : {
             "flags: designed-for-120-dpi\n",
             "picture 1 at 12: 205 x 392, 24 bits, ",
             "0x1449 larger picture copies, flags 0x0, stored ",
             "larger picture copies, drawn on displays of more DPI than the layout's: 2 entries\n"
             "    picture 1: no copy\n"
             "    picture 2: copy at 12: 48 x 40, 24 bits, ",
         })
        EXPECT_NE(out.str().find(expected), std::string::npos) << "missing: " << expected << "\n"
                                                               << out.str();

    // A copy 48 x 39 rather than 48 x 40; a copy numbered 3 with only two pictures, checked once
    // for its listing, where 4 + 3 * 4 = 16, and once for the damage line; and a one-entry table
    // whose offset, 40, is past its 8-byte body.
    struct Case {
        const char* name;
        Bytes copies;
        const char* says;
    } cases[] = {
        {"a copy of another size", picture::PictureTable({{}, picture::SolidDib(48, 39, 0)}),
         "DAMAGED: the copy of picture 2 is 48 x 39, not twice its 24 x 20"},
        {"a copy without its picture", picture::PictureTable({{}, {}, picture::SolidDib(2, 2, 0)}),
         "    picture 1: no copy\n    picture 2: no copy\n    picture 3: copy at 16: 2 x 2"},
        {"a copy without its picture", picture::PictureTable({{}, {}, picture::SolidDib(2, 2, 0)}),
         "DAMAGED: the copy of picture 3 has no picture 3 in the picture table"},
        {"a copy past the table's end", Bytes{1, 0, 0, 0, 40, 0, 0, 0},
         "DAMAGED: picture 1: it lies outside the table"},
    };
    for (const Case& c : cases) {
        std::ostringstream damaged;
        // InspectPackage returns 1 for each of these damaged packages.
        EXPECT_EQ(kpack::InspectPackage(
                      folder_.WriteBytes("damaged.pkg", WithCopyTable(package, c.copies)), damaged),
                  1)
            << c.name;
        EXPECT_NE(damaged.str().find(c.says), std::string::npos) << c.name << "\n" << damaged.str();
    }
}

// A picture table whose first offset is moved near the body's end must be reported as damaged,
// with the first field that lies outside.
TEST_F(WizardLook, InspectReportsAPictureTableThatPointsPastItsEnd) {
    folder_.Write("info.txt", "text");
    Bytes package =
        kpack::PackageFileBytes(kpack::BuildPackage(kpack::ParseManifest(R"(
[product]
name = "Look"
[build]
chunk-compression = "none"
[[variant]]
pages = ["welcome"]
[[variant.file]]
source = "info.txt"
)",
                                                                         folder_.path())));
    // Compression is off, so the chunk bodies can be edited in place.
    size_t at = 1026;  // the chunk stream after the marker at 1020
    while (ReadU16(&package.at(at)) != kChunkPictureTable) at += 8 + ReadU32(&package.at(at + 4));
    const uint32_t size = ReadU32(&package.at(at + 4));
    // At+8 is the body; its second word is picture 1's offset, now 20 bytes before the end, so a
    // field at offset 32 of the picture lies past the body.
    WriteU32(&package.at(at + 8 + 4), size - 20);  // picture 1 starts 20 bytes before the end
    const std::string path = folder_.WriteBytes("damaged.pkg", package);
    std::ostringstream out;
    // One for a damaged package.
    EXPECT_EQ(kpack::InspectPackage(path, out), 1);
    EXPECT_NE(
        out.str().find(
            "picture table: 1 pictures\n  DAMAGED: picture 1: field at offset 32 lies outside"),
        std::string::npos)
        << out.str();
}

}  // namespace
