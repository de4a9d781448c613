// The portable parts of the change lists: the scrambling, the bounds-checked
// record views (whole lists and cut ones), the decimal numbers of registry
// values and the pattern search of file edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "engine/pattern_search.h"
#include "package/change_list.h"
#include "package/change_list_records.h"
#include "package/list_scramble.h"
#include "tools/pack/change_lists.h"

namespace {

using kpack::Bytes;

// UnscrambleList XORs byte i with the low byte of i + start. With start 0xF0, bytes 0 and 15 get
// 0xF0 and 0xFF, and byte 16 gets (16 + 0xF0) & 0xFF = 0x00. XOR with the same key twice restores
// each byte, so a list made by kpack::ScrambledList comes back equal to the plain body.
TEST(ListScramble, XorsEachByteWithItsIndexPlusTheStartAndUndoesItself) {
    Bytes zeros(300, 0);
    UnscrambleList(zeros.data(), static_cast<uint32_t>(zeros.size()), 0xF0);
    EXPECT_EQ(zeros[0], 0xF0);
    EXPECT_EQ(zeros[15], 0xFF);
    EXPECT_EQ(zeros[16], 0x00) << "only the low 8 bits of i + start count";
    EXPECT_EQ(zeros[299], static_cast<uint8_t>(299 + 0xF0));
    const Bytes plain = kpack::IniListBody({{0, "a.ini", "S", "K", "V"}});
    Bytes stored = kpack::ScrambledList(plain, kIniListScramble);
    EXPECT_NE(stored, plain);
    UnscrambleList(stored.data(), static_cast<uint32_t>(stored.size()), kIniListScramble);
    EXPECT_EQ(stored, plain);
}

// Each list kind's views return what its writer put in, in order.
TEST(ChangeListViews, ReadBackEveryFieldOfEachKind) {
    // The second entry has an empty section, key and value, to show that empty strings are stored
    // and read back as empty.
    const Bytes ini =
        kpack::IniListBody({{kIniKeepExisting, "#Windows#\\a.ini", "Sec", "Key", "#InstallDir#"},
                            {0, "b", "", "", ""}});
    ChangeListWalk walk;
    StartChangeList(&walk, ini.data(), static_cast<uint32_t>(ini.size()));
    IniEntryView i;
    ASSERT_TRUE(NextIniEntry(&walk, &i));
    EXPECT_EQ(i.flags, kIniKeepExisting);
    EXPECT_STREQ(i.file, "#Windows#\\a.ini");
    EXPECT_STREQ(i.section, "Sec");
    EXPECT_STREQ(i.key, "Key");
    EXPECT_STREQ(i.value, "#InstallDir#");
    ASSERT_TRUE(NextIniEntry(&walk, &i));
    EXPECT_STREQ(i.file, "b");
    EXPECT_STREQ(i.value, "");
    EXPECT_FALSE(NextIniEntry(&walk, &i));
    // After the last record, the walk has consumed exactly the list's bytes.
    EXPECT_EQ(walk.next, ini.size());

    // Root 7 comes back as a plain number, and the value "-1" stays text in the view rather than
    // being converted.
    const Bytes reg =
        kpack::RegistryListBody({{7, kRegDword | kRegKeepExisting, "Software\\K", "N", "-1"}});
    StartChangeList(&walk, reg.data(), static_cast<uint32_t>(reg.size()));
    RegistryEntryView r;
    ASSERT_TRUE(NextRegistryEntry(&walk, &r));
    EXPECT_EQ(r.root, 7u);
    EXPECT_EQ(r.flags, kRegDword | kRegKeepExisting);
    EXPECT_STREQ(r.key, "Software\\K");
    EXPECT_STREQ(r.valueName, "N");
    EXPECT_STREQ(r.data, "-1");
    EXPECT_FALSE(NextRegistryEntry(&walk, &r));

    // A pattern may hold NUL bytes: it is measured, not terminated.
    const std::string pattern("a\0b", 3);
    // The second edit carries kNoEditOffset and an empty pattern, which must come back as a
    // pattern length of zero.
    const Bytes edits =
        kpack::FileEditListBody({{12, kEditAppend | kEditNewLine, "f.txt", "text", pattern},
                                 {kNoEditOffset, 0, "g", "t", ""}});
    StartChangeList(&walk, edits.data(), static_cast<uint32_t>(edits.size()));
    FileEditView e;
    ASSERT_TRUE(NextFileEdit(&walk, &e));
    EXPECT_EQ(e.offset, 12u);
    EXPECT_EQ(e.flags, kEditAppend | kEditNewLine);
    EXPECT_STREQ(e.file, "f.txt");
    EXPECT_STREQ(e.text, "text");
    ASSERT_EQ(e.patternLength, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.pattern), 3), pattern);
    ASSERT_TRUE(NextFileEdit(&walk, &e));
    EXPECT_EQ(e.offset, kNoEditOffset);
    EXPECT_EQ(e.patternLength, 0u);
    EXPECT_FALSE(NextFileEdit(&walk, &e));
}

// The expected bytes give the format: a 16-bit little-endian record count, then for each record a
// 32-bit little-endian offset, a 32-bit pattern length, four reserved zero bytes and a one-byte
// flags field. These are followed by the NUL-terminated file name and text, and then the pattern's
// bytes with no terminator.
TEST(ChangeListViews, ByteLayoutOfAFileEditRecord) {
    const Bytes body = kpack::FileEditListBody({{0x01020304, kEditAppend, "f", "t", "pq"}});
    const Bytes expected = {1,           0,          // count
                            4,           3,   2, 1,  // offset
                            2,           0,   0, 0,  // pattern length
                            0,           0,   0, 0,  // reserved
                            kEditAppend, 'f', 0, 't', 0, 'p', 'q'};
    EXPECT_EQ(body, expected);
}

// Runs a walk over the first `length` bytes of `list`, held in a block of
// exactly that size so that a read beyond it would be a real overrun.
template <typename View, typename Next>
uint32_t WholeRecords(const Bytes& list, size_t length, Next next) {
    std::unique_ptr<uint8_t[]> cut(new uint8_t[length ? length : 1]);
    // Only the first `length` bytes are copied, so a list cut inside a record keeps a header count
    // that promises records the walk cannot read.
    std::copy(list.begin(), list.begin() + static_cast<long>(length), cut.get());
    ChangeListWalk walk;
    StartChangeList(&walk, cut.get(), static_cast<uint32_t>(length));
    View view;
    uint32_t n = 0;
    while (next(&walk, &view)) ++n;
    // However many records are returned, the walk's position never passes the cut.
    EXPECT_LE(walk.next, length);
    return n;
}

// A list cut anywhere yields exactly the records that end before the cut, and
// none after a damaged one.
TEST(ChangeListViews, ACutListStopsAtTheLastWholeRecord) {
    // The records differ in length and include empty strings and a pattern, so the cuts fall at
    // many offsets inside fields.
    const std::vector<kpack::RegistryChange> registry = {{1, 0, "Software\\A", "x", "1"},
                                                         {2, kRegDword, "Software\\B", "", "22"},
                                                         {3, kRegDelete, "Software\\C", "", ""}};
    const std::vector<kpack::FileEditChange> edits = {{kNoEditOffset, 0, "a.txt", "t", "pattern"},
                                                      {5, 0, "b.txt", "u", ""}};
    std::vector<size_t> registryEnds, editEnds;
    // The size of a list holding the first n records is where record n ends in the full list,
    // because records follow one another after the same count header.
    for (size_t n = 1; n <= registry.size(); ++n)
        registryEnds.push_back(
            kpack::RegistryListBody({registry.begin(), registry.begin() + n}).size());
    for (size_t n = 1; n <= edits.size(); ++n)
        editEnds.push_back(kpack::FileEditListBody({edits.begin(), edits.begin() + n}).size());
    const Bytes registryList = kpack::RegistryListBody(registry);
    const Bytes editList = kpack::FileEditListBody(edits);
    // Counts the records whose end is at or before the cut, so a cut exactly at a record's end
    // keeps that record.
    auto expectedWhole = [](const std::vector<size_t>& ends, size_t length) {
        uint32_t n = 0;
        for (size_t end : ends) n += end <= length;
        return n;
    };
    // Every length is tried, from 0 (the count header itself cut) up to the whole list.
    for (size_t length = 0; length <= registryList.size(); ++length)
        EXPECT_EQ(WholeRecords<RegistryEntryView>(registryList, length, NextRegistryEntry),
                  expectedWhole(registryEnds, length))
            << "registry list cut at " << length;
    for (size_t length = 0; length <= editList.size(); ++length)
        EXPECT_EQ(WholeRecords<FileEditView>(editList, length, NextFileEdit),
                  expectedWhole(editEnds, length))
            << "file-edit list cut at " << length;

    // A pattern length beyond the list, and a count larger than the records.
    Bytes huge = kpack::FileEditListBody({{kNoEditOffset, 0, "a", "t", "p"}});
    // Byte 6 is the low byte of the first record's pattern length, after the 2-byte count and the
    // 4-byte offset. Setting it to 0xFF claims a pattern far beyond the list's end, so no record
    // is returned.
    huge[6] = 0xFF;
    EXPECT_EQ(WholeRecords<FileEditView>(huge, huge.size(), NextFileEdit), 0u);
    Bytes more = registryList;
    // A count of 200 over three records: the walk stops when the bytes run out and returns only
    // the 3 that are present.
    more[0] = 200;
    EXPECT_EQ(WholeRecords<RegistryEntryView>(more, more.size(), NextRegistryEntry), 3u);
    ChangeListWalk walk;
    StartChangeList(&walk, nullptr, 0);
    IniEntryView i;
    EXPECT_FALSE(NextIniEntry(&walk, &i)) << "a missing list is an empty one";
}

// The cases give the rules. Leading blanks and tabs and one sign are skipped, and digits are read
// up to the first other character. A blank after the sign or no digits at all gives 0. A negative
// value comes back in two's complement ("-1" is 0xFFFFFFFF). Values out of range saturate at
// 0xFFFFFFFF above and at 0x80000000 below.
TEST(DecimalValue, ReadsLikeTheRegistryListExpects) {
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"42", 42},
        {"42abc", 42},
        {"-1", 0xFFFFFFFF},
        {"  \t+17", 17},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"4294967295", 0xFFFFFFFF},
        {"4294967296", 0xFFFFFFFF},
        {"99999999999999999999999", 0xFFFFFFFF},
        {"-2147483648", 0x80000000},
        {"-99999999999", 0x80000000},
        {"007", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

// An in-memory file for the read callback. `at` is the read position, and failAfter lets a test
// make reads fail once they would go past that many bytes.
struct MemoryFile {
    const Bytes* data;
    size_t at = 0;
    size_t failAfter = SIZE_MAX;  // bytes that can be read before reads fail
    size_t largestHeld = 0;
};

// Reads exactly `length` bytes or fails without moving. A read past the data's end or past
// failAfter returns false; otherwise the position advances by `length`.
bool ReadMemory(void* file, uint8_t* buffer, uint32_t length) {
    MemoryFile* f = static_cast<MemoryFile*>(file);
    if (f->at + length > f->data->size() || f->at + length > f->failAfter) return false;
    std::copy(f->data->begin() + static_cast<long>(f->at),
              f->data->begin() + static_cast<long>(f->at + length), buffer);
    f->at += length;
    return true;
}

// The position after the first occurrence of `pattern` in `file`, or -1.
int64_t Search(const Bytes& file, const Bytes& pattern, size_t failAfter = SIZE_MAX) {
    MemoryFile f{&file};
    f.failAfter = failAfter;
    std::vector<uint8_t> window(kPatternSearchWindow);
    uint32_t end = 0;
    if (!FindPattern(ReadMemory, &f, static_cast<uint32_t>(file.size()), pattern.data(),
                     static_cast<uint32_t>(pattern.size()), window.data(), &end))
        return -1;
    return end;
}

// `size` bytes of filler with `pattern` placed at `at`.
Bytes FileWith(size_t size, const Bytes& pattern, size_t at) {
    // The filler '.' appears in none of the patterns used, so the only match is the one placed.
    Bytes file(size, '.');
    std::copy(pattern.begin(), pattern.end(), file.begin() + static_cast<long>(at));
    return file;
}

// The positions sit at a file's start and end, across and just before the offsets named in the
// labels, and at the end of files exactly one window long and one byte longer.
TEST(PatternSearch, FindsTheFirstOccurrenceAcrossEveryWindowBoundary) {
    const Bytes p = {'K', 'E', 'Y', '='};
    struct Case {
        const char* label;
        size_t fileSize;
        size_t at;  // where the pattern is placed
    } cases[] = {
        {"at the start", 100, 0},
        {"at the end of a small file", 100, 96},
        {"a file exactly the pattern", 4, 0},
        {"straddling 16384", 70000, 16382},
        {"straddling 32768", 70000, 32766},
        {"straddling 49152", 70000, 49150},
        {"just before 16384", 70000, 16380},
        {"at the end of a large file", 70000, 69996},
        {"at the end of a file of exactly one window", kPatternSearchWindow,
         kPatternSearchWindow - 4},
        {"at the end of a file one byte past a window", kPatternSearchWindow + 1,
         kPatternSearchWindow - 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(FileWith(c.fileSize, p, c.at), p), int64_t(c.at + p.size())) << c.label;

    // With copies at 20000 and 40000, the search must stop at the earlier one and report 20000 +
    // 4.
    Bytes twice = FileWith(70000, p, 40000);
    std::copy(p.begin(), p.end(), twice.begin() + 20000);
    EXPECT_EQ(Search(twice, p), 20004) << "the first occurrence wins";
}

TEST(PatternSearch, ReportsNoMatchWhereItMustNot) {
    const Bytes p = {'K', 'E', 'Y', '='};
    EXPECT_EQ(Search(Bytes(70000, '.'), p), -1) << "absent";
    EXPECT_EQ(Search(Bytes{'K', 'E', 'Y'}, p), -1) << "longer than the file";
    EXPECT_EQ(Search(Bytes{}, p), -1) << "empty file";
    // An empty pattern is reported as no match rather than as a match at offset 0.
    EXPECT_EQ(Search(Bytes(100, '.'), Bytes{}), -1) << "empty pattern";
    // kPatternSearchHalf bytes is the longest pattern accepted. One byte more is refused even
    // though it is present in the file.
    const Bytes longest(kPatternSearchHalf, 'x');
    EXPECT_EQ(Search(FileWith(70000, longest, 30000), longest), 30000 + int64_t(kPatternSearchHalf))
        << "a pattern of half a window is still found";
    const Bytes tooLong(kPatternSearchHalf + 1, 'x');
    EXPECT_EQ(Search(FileWith(70000, tooLong, 100), tooLong), -1) << "longer than half a window";
    // Reads fail past byte 40000, before the copy at 60000 is reached, so the failed read must end
    // the search as no match.
    EXPECT_EQ(Search(FileWith(70000, p, 60000), p, 40000), -1) << "a read that fails";
}

}  // namespace
