/*
 * Checks the byte records that kpack builds for the setup configuration, a variant, a file entry
 * and a file list. Each test fills an input struct, builds the record and reads it back with
 * ReadU16, ReadU32 and ReadI32. The offsets come from config_layout and variant_layout or from
 * fixed numbers worked out in the tests. It checks field values, offsets that are zero for absent
 * strings and pages, exact record sizes, and the std::invalid_argument thrown for input that does
 * not fit its field.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/byte_order.h"
#include "package/record_layout.h"
#include "tools/pack/config_record.h"
#include "tools/pack/file_list_record.h"
#include "tools/pack/variant_record.h"

namespace {

using kpack::Bytes;

// Reads from the offset up to the first zero byte, so it depends on each string in the record
// being terminated.
std::string StringAt(const Bytes& record, uint32_t offset) {
    return std::string(reinterpret_cast<const char*>(record.data() + offset));
}

TEST(ConfigRecord, WritesFieldsStringsAndOnlyTheGivenPages) {
    kpack::ConfigRecordInput in;
    in.configFlags = kUnattended | kFullScreen;
    in.gradientStart = 0x00112233;
    in.clientWidth = 640;
    in.font.face = "Tahoma";
    in.font.height = -13;
    in.barColour = 0x00ABCDEF;
    in.barControls = kpack::StandardButtonBar(640, 46);
    in.installedKeyRoot = 0x80000002u;
    in.installedKey = "Software\\Kestrel";
    in.downloadUrl = "http://127.0.0.1/parts/";
    in.extensionKey[9] = 0x5A;
    // Only the Folder and End pages are given; the loop at 423 expects every other page offset to
    // be zero.
    in.pages[kPageFolder] = kpack::StandardPage(kPageFolder, 640, 360, 46, 1);
    in.pages[kPageEnd] = kpack::StandardPage(kPageEnd, 640, 360, 46, 1);
    const Bytes r = kpack::BuildConfigRecord(in);
    namespace L = config_layout;

    EXPECT_EQ(ReadU32(&r[L::configFlags]), uint32_t{kUnattended | kFullScreen});
    EXPECT_EQ(ReadU32(&r[L::gradientStart]), 0x00112233u);
    EXPECT_EQ(ReadI32(&r[L::clientWidth]), 640);
    EXPECT_EQ(ReadI32(&r[L::wizardFont]), -13);
    // The face name sits 28 bytes into the font block, after the height read at 407.
    EXPECT_EQ(StringAt(r, L::wizardFont + 28), "Tahoma");
    EXPECT_EQ(ReadI32(&r[L::barColour]), 0x00ABCDEF);
    EXPECT_EQ(ReadU32(&r[L::installedKeyRoot]), 0x80000002u);
    EXPECT_EQ(StringAt(r, ReadU32(&r[L::installedKeyOffset])), "Software\\Kestrel");
    EXPECT_EQ(ReadU32(&r[L::requiredFileOffset]), 0u) << "no required file: absent";
    EXPECT_EQ(StringAt(r, ReadU32(&r[L::downloadUrlOffset])), "http://127.0.0.1/parts/");
    EXPECT_EQ(r[L::extensionKey + 9], 0x5A);

    // The button bar: Back, Next, Cancel.
    ASSERT_EQ(ReadI32(&r[L::barControlCount]), 3);
    // Bar controls are 32 bytes each, with the control id at byte 2, so the three ids are at
    // bar+2, bar+34 and bar+66.
    const uint32_t bar = ReadU32(&r[L::barControlsOffset]);
    EXPECT_EQ(ReadU16(&r[bar + 2]), 1045);
    EXPECT_EQ(ReadU16(&r[bar + 32 + 2]), 1);
    EXPECT_EQ(ReadU16(&r[bar + 64 + 2]), 2);

    for (uint32_t type = 0; type < 13; ++type) {
        const uint32_t page = ReadU32(&r[L::pageOffsets + 4 * type]);
        if (type != kPageFolder && type != kPageEnd) {
            EXPECT_EQ(page, 0u) << "type " << type;
            continue;
        }
        ASSERT_GT(page, L::fixedSize);
        ASSERT_LT(page + 56, r.size());
        // A page keeps its control count at 44, its header count at 46, and offsets relative to
        // the page start at 48 for controls and 52 for the header.
        const uint16_t count = ReadU16(&r[page + 44]);
        const uint32_t controls = page + ReadU32(&r[page + 48]);
        ASSERT_LE(controls + 32u * count, r.size());
        bool hasTitle = false;
        const uint32_t header = page + ReadU32(&r[page + 52]);
        for (uint32_t i = 0; i < ReadU16(&r[page + 46]); ++i)
            hasTitle |= ReadU16(&r[header + 32 * i + 2]) == 1046;
        EXPECT_TRUE(hasTitle) << "type " << type;
        bool hasEditBox = false;
        for (uint32_t i = 0; i < count; ++i)
            hasEditBox |= ReadU16(&r[controls + 32 * i + 2]) == 1004;
        // The control with id 1004 must be on the Folder page and on no other page.
        EXPECT_EQ(hasEditBox, type == kPageFolder);
    }
}

TEST(ConfigRecord, RejectsAFaceNameThatDoesNotFitTheFont) {
    kpack::ConfigRecordInput in;
    // Thirty-two characters are refused; the font block has no room for a face name that long.
    in.font.face = std::string(32, 'x');
    EXPECT_THROW(kpack::BuildConfigRecord(in), std::invalid_argument);
}

TEST(VariantRecord, WritesEverySectionAndTerminatesThePageSequence) {
    kpack::VariantRecordInput in;
    in.variantFlags = kFolderEditable | kRegisterUninstall;
    in.wizardFlags = kTitleInCaption;
    in.productName = "Kestrel";
    in.defaultFolder = "#Program Files#\\Kestrel";
    in.folderRegRoot = 1;
    in.folderRegKey = "Software\\Kestrel";
    in.pageSequence = {kPageWelcome, kPageFolder, kPageProgress, kPageEnd};
    // Section 7 gets three strings, the middle one empty, to show that an empty string inside a
    // section still takes its place.
    in.sections[7] = {"Kestrel Setup", "", "third"};
    const Bytes r = kpack::BuildVariantRecord(in);
    namespace L = variant_layout;

    EXPECT_EQ(ReadU16(&r[L::variantFlags]), kFolderEditable | kRegisterUninstall);
    EXPECT_EQ(ReadU32(&r[L::wizardFlags]), uint32_t{kTitleInCaption});
    EXPECT_EQ(StringAt(r, ReadU32(&r[L::productName])), "Kestrel");
    EXPECT_EQ(ReadU32(&r[L::variantName]), 0u) << "empty strings are absent";
    EXPECT_EQ(ReadU32(&r[L::folderRegValue]), 0u);
    EXPECT_EQ(ReadU32(&r[L::folderRegRoot]), 1u);
    // The sequence is stored as one byte per page type and ended with 0xFF, so welcome, folder,
    // progress and end give {0, 3, 5, 6, 0xFF}.
    EXPECT_EQ(Bytes(r.begin() + L::pageSequence, r.begin() + L::pageSequence + 5),
              (Bytes{0, 3, 5, 6, 0xFF}));

    for (uint32_t section = 0; section < 13; ++section) {
        const uint32_t at = ReadU32(&r[L::sectionOffsets + 4 * section]);
        // Each of the 13 sections has a real offset and starts with a 16-bit string count, which
        // is 0 for every section except section 7.
        ASSERT_NE(at, 0u) << "section " << section << " must be present even when empty";
        EXPECT_EQ(ReadU16(&r[at]), section == 7 ? 3 : 0);
    }
    // Adding 2 skips the 16-bit count to reach the first string.
    const uint32_t general = ReadU32(&r[L::sectionOffsets + 4 * 7]) + 2;
    EXPECT_EQ(StringAt(r, general), "Kestrel Setup");
    // "Kestrel Setup" is 13 characters plus a terminator, so the empty string is the lone zero at
    // +14 and "third" starts at +15.
    EXPECT_EQ(StringAt(r, general + 14), "");
    EXPECT_EQ(StringAt(r, general + 15), "third");
    // "third" with its terminator takes 6 bytes; the five sections after it hold only a 2-byte
    // count each, and nothing follows them.
    EXPECT_EQ(r.size(), general + 15 + 6 + 5 * 2) << "sections 8 to 12 follow, each with count 0";
}

TEST(VariantRecord, RefusesASequenceLongerThanItsField) {
    kpack::VariantRecordInput in;
    // Fifteen entries are refused and fourteen are accepted, so fourteen is the most the field
    // takes.
    in.pageSequence.assign(15, kPageWelcome);
    EXPECT_THROW(kpack::BuildVariantRecord(in), std::invalid_argument);
    in.pageSequence.resize(14);
    EXPECT_NO_THROW(kpack::BuildVariantRecord(in));
}

// Where the strings start depends on the optional blocks; every reader of the
// list walks by these offsets.
TEST(FileEntry, OptionalBlocksMoveTheStrings) {
    // The fixed part is 44 bytes. The version block adds 20 and the file times add 24, so both
    // together give 44 + 20 + 24 = 88. Either compare flag brings in the version block.
    struct Case {
        uint32_t flags;
        uint32_t stringsAt;
    } cases[] = {
        {0, 44},
        {kCompareVersion, 64},
        {kCompareLanguage, 64},
        {kHasFileTimes, 68},
        {kCompareVersion | kHasFileTimes, 88},
    };
    for (const Case& c : cases) {
        kpack::FileEntryInput e;
        e.flags = c.flags | kOsAll;
        e.version = {0x00010002, 0x00030004, 0x0409};
        e.times = {0x01D0000000000001ull, 0x01D0000000000002ull, 0x01D0000000000003ull};
        e.strings[kRelativePath] = "sub\\file.txt";
        e.strings[kRunArguments] = "/quiet";
        const Bytes r = kpack::BuildFileEntry(e);
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        EXPECT_EQ(StringAt(r, c.stringsAt), "sub\\file.txt");
        // 9 strings: the path, 7 empty ones, then the run arguments.
        EXPECT_EQ(StringAt(r, c.stringsAt + 13 + 7), "/quiet");
        EXPECT_EQ(ReadU16(&r[0]), r.size()) << "recordSize is exact";
        // "/quiet" with its terminator is 7 bytes and is the last string, so nothing follows it.
        EXPECT_EQ(r.size(), c.stringsAt + 13 + 7 + 7);
        if (c.flags & kHasVersionBlock) {
            EXPECT_EQ(ReadU32(&r[44]), 0x00010002u);
            EXPECT_EQ(ReadU32(&r[48]), 0x00030004u);
            EXPECT_EQ(ReadU32(&r[60]), 0x0409u);
        }
        if (c.flags & kHasFileTimes) {
            // The times come after the version block when there is one, otherwise straight after
            // the fixed part.
            const uint32_t t = (c.flags & kHasVersionBlock) ? 64 : 44;
            // The three 64-bit times are 8 bytes apart, low word first; the high word of the third
            // time is at t + 20.
            EXPECT_EQ(ReadU32(&r[t]), 1u);
            EXPECT_EQ(ReadU32(&r[t + 8]), 2u);
            EXPECT_EQ(ReadU32(&r[t + 16]), 3u);
            EXPECT_EQ(ReadU32(&r[t + 20]), 0x01D00000u);
        }
    }
}

TEST(FileEntry, CustomFolderStringOnlyForTheCustomKind) {
    kpack::FileEntryInput e;
    e.strings[kRelativePath] = "a";
    e.strings[kCustomFolder] = "#Windows#\\Extra";
    const size_t plain = kpack::BuildFileEntry(e).size();
    // 44 fixed bytes, "a" with its terminator, then 8 empty strings: 54 bytes. The custom folder
    // string is not written for the default folder kind.
    EXPECT_EQ(plain, 44u + 2 + 8);
    e.folderKind = kCustomFolderKind;
    const Bytes custom = kpack::BuildFileEntry(e);
    // "#Windows#\\Extra" is 15 characters plus a terminator, 16 bytes appended after the other
    // strings.
    EXPECT_EQ(custom.size(), plain + 16);
    EXPECT_EQ(StringAt(custom, static_cast<uint32_t>(plain)), "#Windows#\\Extra");
}

TEST(FileList, CountsEntriesAndRefusesOversizedRecords) {
    kpack::FileEntryInput a, b;
    a.strings[kRelativePath] = "one";
    b.strings[kRelativePath] = "two";
    const Bytes list = kpack::BuildFileList({a, b});
    EXPECT_EQ(ReadU32(&list[0]), 2u);
    // The list starts with a 32-bit count, and each entry starts with its own 16-bit size. The
    // second entry is at 4 + first, and its path is at 44 because it has no optional blocks.
    const uint16_t first = ReadU16(&list[4]);
    EXPECT_EQ(StringAt(list, 4 + first + 44), "two");
    EXPECT_EQ(list.size(), 4u + first + ReadU16(&list[4 + first]));

    // One 70000-character string makes the entry longer than a 16-bit size field can hold, so
    // building the list throws.
    a.strings[kMenuArguments] = std::string(70000, 'x');
    EXPECT_THROW(kpack::BuildFileList({a}), std::invalid_argument);
}

}  // namespace
