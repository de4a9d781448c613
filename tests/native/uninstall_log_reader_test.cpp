// The uninstaller trusts nothing in its log before it removes anything: every
// section and record is checked against its bounds, an unfinished log is
// refused, and the removal list runs from the last thing installed to the first.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/program_image.h"
#include "package/uninstall_log_layout.h"
#include "package/uninstall_log_reader.h"
#include "tests/support/uninstall_log_bytes.h"
#include "uninstaller/logged_paths.h"
#include "uninstaller/uninstall_switches.h"
#include "uninstaller/uninstall_text_section.h"

namespace {

using namespace logbytes;

// A texts section whose body is the 5 bytes "Title".
const Bytes kTexts = Section(kSectionUninstallTexts, 0, Bytes{'T', 'i', 't', 'l', 'e'});
// Twelve bytes under the variant's own tag. The reader does not act on them but counts them in
// otherSections.
const Bytes kVariantData = Section(kSectionVariantUninstall, 0, Bytes(12, 7));

// A typical installation: texts, two files, one shortcut, the variant's data.
Bytes TypicalLog() {
    return Join(
        {kTexts,
         FilesSection({{".", "hello.exe", kLoggedCheckInUse},
                       {".\\data\\more", "greeting.txt", 0},
                       {"C:\\windows\\Fonts", "hello.ttf", kLoggedFont}}),
         ShortcutsSection({{1, "C:\\users\\me\\Start Menu\\Programs\\Hello\\Tools", "Hello.lnk"}}),
         kVariantData, EndRecord()});
}

// LogText is counted by its length, not ended by a NUL, so exactly length bytes are taken.
std::string Text(const LogText& t) { return std::string(t.text, t.length); }

// "kind:folder|name|detail" per item, in plan order.
std::vector<std::string> Describe(const UninstallPlan& plan) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& it = plan.items[i];
        // Any kind other than a file or a made folder is printed as "link:", so registry and INI
        // items print that way too.
        const char* kind = it.kind == kRemoveFile         ? "file:"
                           : it.kind == kRemoveMadeFolder ? "made:"
                                                          : "link:";
        out.push_back(kind + Text(it.folder) + "|" + Text(it.name) + "|" +
                      std::to_string(it.detail));
    }
    return out;
}

// Reads a whole log; the problem offset is thrown away unless at is given.
LogProblem Read(const Bytes& log, UninstallPlan* plan, uint32_t* at = nullptr) {
    uint32_t ignored;
    return ReadUninstallLog(log.data(), static_cast<uint32_t>(log.size()), plan,
                            at ? at : &ignored);
}

TEST(UninstallLogReader, GivesTheRemovalListInReverseOrderOfInstallation) {
    // g_allocationProbe.live counts the allocations still held, so an equal count after
    // FreeUninstallPlan shows the plan released everything it took.
    const int32_t liveBefore = g_allocationProbe.live;
    const Bytes log = TypicalLog();
    UninstallPlan plan;
    ASSERT_EQ(Read(log, &plan), kLogSound);
    // The shortcut comes first and the files run from last to first. Each record's flags come
    // through as detail: here kLoggedCheckInUse shows as 8 and kLoggedFont as 2.
    EXPECT_EQ(Describe(plan),
              (std::vector<std::string>{
                  "link:C:\\users\\me\\Start Menu\\Programs\\Hello\\Tools|Hello.lnk|1",
                  "file:C:\\windows\\Fonts|hello.ttf|2", "file:.\\data\\more|greeting.txt|0",
                  "file:.|hello.exe|8"}));
    ASSERT_EQ(plan.textsLength, 5u);
    EXPECT_EQ(memcmp(plan.texts, "Title", 5), 0);
    // The variant's data is not acted on yet: the caller must be able to say so.
    EXPECT_EQ(plan.otherSections, 1u);
    EXPECT_EQ(plan.firstOtherTag, kSectionVariantUninstall);
    FreeUninstallPlan(&plan);
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

TEST(UninstallLogReader, AnExtendedUninstallerUndoesTheLaterInstallationFirst) {
    // Sections are undone from last to first as well, so the later installation's shortcut and
    // file come before base.exe.
    const Bytes log = Join({kTexts, FilesSection({{".", "base.exe", 0}}),
                            FilesSection({{".\\addon", "addon.dll", 0}}),
                            ShortcutsSection({{0, "C:\\Programs", "Addon.lnk"}}), EndRecord()});
    UninstallPlan plan;
    ASSERT_EQ(Read(log, &plan), kLogSound);
    EXPECT_EQ(Describe(plan),
              (std::vector<std::string>{"link:C:\\Programs|Addon.lnk|0",
                                        "file:.\\addon|addon.dll|0", "file:.|base.exe|0"}));
    FreeUninstallPlan(&plan);
}

TEST(UninstallLogReader, ALogOfNoRecordsIsSoundAndEmpty) {
    UninstallPlan plan;
    // A files section with no records is sound; it allocates nothing and leaves items null.
    ASSERT_EQ(Read(Join({FilesSection({}), EndRecord()}), &plan), kLogSound);
    EXPECT_EQ(plan.count, 0u);
    EXPECT_EQ(plan.items, nullptr);
}

TEST(UninstallLogReader, EveryCutOfASoundLogIsRefusedAndNothingIsLeftAllocated) {
    const int32_t liveBefore = g_allocationProbe.live;
    const Bytes log = TypicalLog();
    // Every proper prefix of a sound log, from 0 bytes up to one byte short, must be refused. The
    // reported offset must stay within the cut, and the plan must be left empty and unallocated.
    for (size_t length = 0; length < log.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(log.begin(), log.begin() + static_cast<long>(length));
        UninstallPlan plan;
        uint32_t at = 0;
        EXPECT_NE(Read(cut, &plan, &at), kLogSound);
        EXPECT_EQ(plan.items, nullptr);
        EXPECT_EQ(plan.count, 0u);
        EXPECT_LE(at, length);
    }
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

struct DamageCase {
    const char* name;
    Bytes log;
    LogProblem problem;
};

// A files section whose header claims `size` for the body of `records`.
Bytes FilesSectionSized(const std::vector<FileRecord>& records, int32_t sizeChange) {
    // Rewrites the 32-bit size at bytes 4 to 7 as the real body length (the section minus its
    // 8-byte header) plus sizeChange.
    Bytes s = FilesSection(records);
    const uint32_t size = static_cast<uint32_t>(static_cast<int32_t>(s.size() - 8) + sizeChange);
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return s;
}
// A files section whose count field says `count`.
Bytes FilesSectionCounted(const std::vector<FileRecord>& records, uint32_t count) {
    // The count is the body's first 32-bit word, at bytes 8 to 11 of the section.
    Bytes s = FilesSection(records);
    for (int i = 0; i < 4; ++i) s[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    return s;
}

TEST(UninstallLogReader, RefusesDamagedLogsWithTheirReason) {
    const int32_t liveBefore = g_allocationProbe.live;
    const std::vector<FileRecord> two = {{".", "a.exe", 0}, {".", "b.dll", 0}};
    // A size that is wrong but stays inside the log gives kLogBadRecord, because the records no
    // longer fill the body; a size that runs past the log gives kLogCutSection.
    const DamageCase cases[] = {
        {"no end record", Join({kTexts, FilesSection(two)}), kLogNoEndRecord},
        {"the package's own end record (flags 0)", Join({kTexts, EndRecord(0)}), kLogIncomplete},
        {"log sections after an end record without flag 2",
         Join({kTexts, FilesSection(two), EndRecord(1)}), kLogIncomplete},
        {"an end record before the last section",
         Join({kTexts, EndRecord(), FilesSection(two), EndRecord()}), kLogEndInside},
        {"an end record with a body", Join({FilesSection(two), Section(kChunkEnd, 2, {0})}),
         kLogEndInside},
        {"bytes after the end record", Join({FilesSection(two), EndRecord(), Bytes{0}}),
         kLogEndInside},
        {"a section size one too large", Join({FilesSectionSized(two, 1), EndRecord()}),
         kLogBadRecord},
        {"a section size one too small", Join({FilesSectionSized(two, -1), EndRecord()}),
         kLogBadRecord},
        {"a section size past the file", Join({FilesSectionSized(two, 1000), EndRecord()}),
         kLogCutSection},
        {"a section size far too small", Join({FilesSectionSized(two, -16), EndRecord()}),
         kLogBadRecord},
        {"a section size that wraps around",
         Join({Bytes{0x35, 0x12, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF}, EndRecord()}), kLogCutSection},
        {"a count above the records", Join({FilesSectionCounted(two, 3), EndRecord()}),
         kLogBadRecord},
        {"a count below the records", Join({FilesSectionCounted(two, 1), EndRecord()}),
         kLogBadRecord},
        {"a huge count", Join({FilesSectionCounted(two, 0xFFFFFFFFu), EndRecord()}), kLogBadRecord},
        {"a body too short for its count",
         Join({Section(kSectionShortcuts, 0, {1, 0}), EndRecord()}), kLogBadRecord},
        {"a name with a folder in it", Join({FilesSection({{".", "sub\\a.exe", 0}}), EndRecord()}),
         kLogBadName},
        {"a name that is the parent folder", Join({FilesSection({{".", "..", 0}}), EndRecord()}),
         kLogBadName},
        {"an empty name", Join({FilesSection({{".", "", 0}}), EndRecord()}), kLogBadName},
        {"a zero byte in a name",
         Join({FilesSection({{".", std::string("a\0.exe", 6), 0}}), EndRecord()}), kLogBadName},
        {"a relative folder that climbs out",
         Join({FilesSection({{".\\..\\..\\Windows", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"a relative folder with an empty part",
         Join({FilesSection({{".\\a\\\\b", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"a folder ending in a backslash",
         Join({FilesSection({{"C:\\Tools\\", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"a folder relative to the current one",
         Join({FilesSection({{"Tools", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"a folder on a drive without a backslash",
         Join({FilesSection({{"C:Tools", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"an empty folder", Join({FilesSection({{"", "a.dll", 0}}), EndRecord()}), kLogBadName},
        {"a shortcut in a relative folder",
         Join({ShortcutsSection({{0, ".", "a.lnk"}}), EndRecord()}), kLogBadName},
        {"file flags of a later version", Join({FilesSection({{".", "a.exe", 0x20}}), EndRecord()}),
         kLogUnknownFlags},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallPlan plan;
        EXPECT_EQ(Read(c.log, &plan), c.problem);
        EXPECT_EQ(plan.count, 0u);
        // Every problem, this one included, must have a text to show.
        EXPECT_STRNE(LogProblemText(c.problem), "");
    }
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

// The removal list of a variant's uninstall data is undone with the rest, in
// reverse; a record the uninstaller could misread refuses the whole log.
TEST(UninstallLogReader, ReadsTheRemovalListAndRefusesWhatItCannotTake) {
    // A ListRecord holds the kind, a root number, a key or INI path, then a name and an extra
    // text. INI entries use all three texts; registry values use two and empty keys use one.
    const ListRecord key = {kRemoveEmptyKeyRecord, 2, "Software\\P", "", ""};
    const ListRecord value = {kRemoveRegistryValueRecord, 2, "Software\\P", "Folder", ""};
    const ListRecord ini = {kRemoveIniEntryRecord, 0, ".\\data\\p.ini", "Paths", "Root"};
    UninstallPlan plan;
    ASSERT_EQ(Read(Join({FilesSection({{".", "a.txt", 0}}), RemovalListSection({key, value, ini}),
                         EndRecord()}),
                   &plan),
              kLogSound);
    // The removal list is undone in reverse (INI entry, value, key), and only then comes the file
    // logged before it.
    ASSERT_EQ(plan.count, 4u);
    EXPECT_EQ(plan.items[0].kind, kRemoveIniEntry);
    EXPECT_EQ(Text(plan.items[0].extra), "Root");
    EXPECT_EQ(plan.items[1].kind, kRemoveRegistryValue);
    EXPECT_EQ(plan.items[1].detail, 2);
    EXPECT_EQ(Text(plan.items[1].name), "Folder");
    EXPECT_EQ(plan.items[2].kind, kRemoveEmptyKey);
    EXPECT_EQ(plan.items[3].kind, kRemoveFile);
    // A removal-list section is acted on, so it is not counted among the other sections.
    EXPECT_EQ(plan.otherSections, 0u);
    FreeUninstallPlan(&plan);

    struct Case {
        const char* name;
        ListRecord record;
        LogProblem problem;
    };
    const Case cases[] = {
        {"default value", {kRemoveRegistryValueRecord, 1, "Software\\P", "", ""}, kLogSound},
        {"bare INI name", {kRemoveIniEntryRecord, 0, "p.ini", "S", "K"}, kLogSound},
        {"full INI path", {kRemoveIniEntryRecord, 0, "C:\\P\\p.ini", "S", "K"}, kLogSound},
        {"unknown kind", {9, 2, "Software\\P", "", ""}, kLogUnknownFlags},
        {"unknown root", {kRemoveRegistryValueRecord, 4, "Software\\P", "V", ""}, kLogUnknownFlags},
        {"empty key", {kRemoveEmptyKeyRecord, 2, "", "", ""}, kLogBadName},
        {"leading backslash", {kRemoveEmptyKeyRecord, 2, "\\Software", "", ""}, kLogBadName},
        {"doubled backslash", {kRemoveEmptyKeyRecord, 2, "Software\\\\P", "", ""}, kLogBadName},
        {"zero in a name",
         {kRemoveRegistryValueRecord, 2, "Software", std::string("a\0b", 3), ""},
         kLogBadName},
        {"third text on a value",
         {kRemoveRegistryValueRecord, 2, "Software", "V", "x"},
         kLogBadName},
        {"INI without section", {kRemoveIniEntryRecord, 0, "p.ini", "", "K"}, kLogBadName},
        {"INI without key", {kRemoveIniEntryRecord, 0, "p.ini", "S", ""}, kLogBadName},
        {"INI climbing out", {kRemoveIniEntryRecord, 0, ".\\..\\p.ini", "S", "K"}, kLogBadName},
        {"INI relative path", {kRemoveIniEntryRecord, 0, "data\\p.ini", "S", "K"}, kLogBadName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same plan is reused for every case, so it is freed after each read, whatever that
        // read returned.
        EXPECT_EQ(Read(Join({RemovalListSection({c.record}), EndRecord()}), &plan), c.problem);
        FreeUninstallPlan(&plan);
    }
}

TEST(UninstallLogReader, FullFoldersOnADriveRootOrAShareAreAccepted) {
    // "C:" names a drive root and is taken as a full folder, unlike "C:Tools"; a share path is
    // full as well.
    const Bytes log = Join(
        {FilesSection({{"C:", "boot.ini", 0}, {"\\\\server\\share\\x", "a.dll", 1}}), EndRecord()});
    UninstallPlan plan;
    ASSERT_EQ(Read(log, &plan), kLogSound);
    EXPECT_EQ(plan.count, 2u);
    FreeUninstallPlan(&plan);
}

TEST(UninstallLogReader, OutOfMemoryIsReportedAndLeavesNothing) {
    const int32_t liveBefore = g_allocationProbe.live;
    // Makes the next allocation fail, so the reader's first allocation is the one refused.
    g_allocationProbe.failAt = g_allocationProbe.made + 1;
    UninstallPlan plan;
    EXPECT_EQ(Read(TypicalLog(), &plan), kLogOutOfMemory);
    // Resets the probe so that later tests allocate normally.
    g_allocationProbe.failAt = 0;
    EXPECT_EQ(plan.items, nullptr);
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

// The smallest executable headers: a DOS header pointing at the PE header, a
// file header with `sections` entries and no optional header.
struct SectionSpan {
    uint32_t at, size;
};
// Builds a file of fileSize zero bytes with "MZ" at the start, the PE header offset 0x40 stored at
// 0x3C, "PE\0\0" at 0x40, and the section count at 0x46. The section table follows the 20-byte
// file header at 0x58, 40 bytes per entry, with the raw size at +16 and the raw offset at +20. The
// count is a single byte, so there can be at most 255 sections.
Bytes ProgramImage(const std::vector<SectionSpan>& sections, uint32_t fileSize) {
    Bytes b(fileSize, 0);
    b[0] = 'M';
    b[1] = 'Z';
    b[0x3C] = 0x40;
    memcpy(&b[0x40], "PE\0\0", 4);
    b[0x44 + 2] = static_cast<uint8_t>(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        uint8_t* s = &b[0x44 + 20 + 40 * i];
        for (int k = 0; k < 4; ++k) {
            s[16 + k] = static_cast<uint8_t>(sections[i].size >> (8 * k));
            s[20 + k] = static_cast<uint8_t>(sections[i].at >> (8 * k));
        }
    }
    return b;
}

TEST(ProgramImage, TheSectionsStartAfterTheLastSectionsRawData) {
    struct Case {
        const char* name;
        Bytes file;
        bool found;
        uint32_t end;
    };
    Bytes notMz = ProgramImage({{0x200, 0x100}}, 0x400);
    notMz[0] = 'X';
    Bytes farHeader = ProgramImage({{0x200, 0x100}}, 0x400);
    // A PE header offset of 0xFFFF lies far past this 0x400-byte file.
    farHeader[0x3C] = 0xFF;
    farHeader[0x3D] = 0xFF;
    const Case cases[] = {
        {"sections out of order", ProgramImage({{0x400, 0x200}, {0x200, 0x200}, {0x600, 0}}, 0x900),
         true, 0x600},
        {"the program alone", ProgramImage({{0x200, 0x200}}, 0x400), true, 0x400},
        {"raw data past the file", ProgramImage({{0x200, 0x300}}, 0x400), false, 0},
        {"raw data offset that wraps", ProgramImage({{0xFFFFFF00u, 0x200}}, 0x400), false, 0},
        {"no sections", ProgramImage({}, 0x400), false, 0},
        {"not an executable", notMz, false, 0},
        {"a header offset past the file", farHeader, false, 0},
        {"headers cut short", Bytes{'M', 'Z'}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t end = 0;
        EXPECT_EQ(FindProgramImageEnd(c.file.data(), static_cast<uint32_t>(c.file.size()), &end),
                  c.found);
        if (c.found) EXPECT_EQ(end, c.end);
    }
}

TEST(ProgramImage, AnUninstallerFileIsReadFromItsProgramsEnd) {
    Bytes file = ProgramImage({{0x200, 0x200}}, 0x400);
    const Bytes log = TypicalLog();
    // The log starts at the program's end, 0x400.
    file.insert(file.end(), log.begin(), log.end());
    UninstallPlan plan;
    uint32_t at = 0;
    ASSERT_EQ(ReadUninstallerFile(file.data(), static_cast<uint32_t>(file.size()), &plan, &at),
              kLogSound);
    EXPECT_EQ(plan.count, 4u);
    FreeUninstallPlan(&plan);

    // A problem's offset counts from the file's start.
    file.resize(file.size() - 8);
    EXPECT_EQ(ReadUninstallerFile(file.data(), static_cast<uint32_t>(file.size()), &plan, &at),
              kLogNoEndRecord);
    EXPECT_EQ(at, file.size());
}

// Declared here because the signed-uninstaller test below uses it before its definition further
// down.
Bytes SealedLogParts();

// A signed program: a PE32+ optional header whose security directory names
// a certificate table at `table`, holding one entry whose blob is a DER
// SEQUENCE of `der` content bytes (written with a two-byte length), padded to
// 8 bytes; the program's one section ends at 0x400.
Bytes SignedProgramImage(uint32_t table, uint32_t der) {
    Bytes b = ProgramImage({}, 0x400);
    const uint32_t optional = 0x44 + 20, optionalSize = 0xF0;
    b[0x44 + 2] = 1;
    b[0x44 + 16] = optionalSize;
    b[optional] = 0x0B;  // PE32+
    b[optional + 1] = 0x02;
    b[optional + 108] = 16;  // data directories
    uint8_t* section = &b[optional + optionalSize];
    section[17] = 0x02;  // 0x200 bytes at 0x200
    section[21] = 0x02;
    // The entry is its 8-byte header, 4 bytes of DER tag and two-byte length, and the content,
    // rounded up to 8 bytes. For der 0x101 that is 0x10D, rounded to 0x110.
    const uint32_t entry = 8 + 4 + der, tableSize = (entry + 7) & ~7u;
    b.resize(table + tableSize, 0);
    // The fifth data directory (4 * 8 bytes past the start of the list at offset 112) gives the
    // table's offset and size.
    uint8_t* security = &b[optional + 112 + 4 * 8];
    memcpy(security, &table, 4);
    memcpy(security + 4, &tableSize, 4);
    memcpy(&b[table], &entry, 4);
    b[table + 5] = 0x02;  // revision 2.0
    b[table + 6] = 0x02;  // PKCS#7 signed data
    b[table + 8] = 0x30;
    b[table + 9] = 0x82;
    b[table + 10] = static_cast<uint8_t>(der >> 8);
    b[table + 11] = static_cast<uint8_t>(der);
    return b;
}

// Where the sections of a signed uninstaller begin: after the signature blob
// at the start of its certificate table, rounded to 8 bytes; headers that
// name a table elsewhere, or a blob that is no DER SEQUENCE inside the file,
// leave no known start.
TEST(ProgramImage, ASignedProgramsSectionsStartAfterItsSignature) {
    // 0x408 is the blob's first byte, 8 bytes into the table. 0x31 there replaces the SEQUENCE tag
    // 0x30.
    Bytes notDer = SignedProgramImage(0x400, 0x101);
    notDer[0x408] = 0x31;
    Bytes blobPastFile = SignedProgramImage(0x400, 0x101);
    // 0x40A is the high byte of the DER length, so 0x7F makes the length 0x7F01, which runs past
    // the file.
    blobPastFile[0x40A] = 0x7F;
    const struct {
        const char* name;
        Bytes file;
        bool found;
        uint32_t end;
    } cases[] = {
        {"table right after the section", SignedProgramImage(0x400, 0x101), true, 0x510},
        {"blob that ends on 8 bytes", SignedProgramImage(0x400, 0x104), true, 0x510},
        {"table past the 8-byte boundary", SignedProgramImage(0x408, 0x101), false, 0},
        {"table inside the section", SignedProgramImage(0x3F8, 0x101), false, 0},
        {"blob that is no SEQUENCE", notDer, false, 0},
        {"blob longer than the file", blobPastFile, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t end = 0;
        EXPECT_EQ(FindProgramImageEnd(c.file.data(), static_cast<uint32_t>(c.file.size()), &end),
                  c.found);
        if (c.found) EXPECT_EQ(end, c.end);
    }
}

// The installer seals a signed uninstaller's log with a digest from the
// table's blob on, padding it to 8 bytes; a later installation rewrites the
// table's size and its entry's length, which must not break that digest.
TEST(ProgramImage, ASignedUninstallersLogIsReadWithItsPaddingAndDigest) {
    Bytes file = SignedProgramImage(0x400, 0x101);
    const Bytes log = Join({SealedLogParts(), Section(kSectionLogPadding, 0, Bytes(3, 0))});
    file.insert(file.end(), log.begin(), log.end());
    // The digest covers the bytes from the blob at 0x408 to the end, so Sealed is run on those
    // bytes and the result is written back in their place.
    const Bytes counted(file.begin() + 0x408, file.end());
    const Bytes sealed = Sealed(counted);
    file.resize(0x408);
    file.insert(file.end(), sealed.begin(), sealed.end());
    const uint32_t grown = static_cast<uint32_t>(file.size() - 0x400);
    // The table's size is written both in the directory and as the entry's length at 0x400, first
    // as the original 0x110 and then grown to reach the file's end. Both must read sound, so
    // neither field may feed the digest.
    for (uint32_t tableSize : {0x110u, grown}) {
        memcpy(&file[0x44 + 20 + 112 + 4 * 8 + 4], &tableSize, 4);
        memcpy(&file[0x400], &tableSize, 4);
        UninstallPlan plan;
        ASSERT_EQ(
            ReadUninstallerFile(file.data(), static_cast<uint32_t>(file.size()), &plan, nullptr),
            kLogSound)
            << tableSize;
        EXPECT_TRUE(plan.digested);
        // Eight items: four made folders, one shortcut and three files.
        EXPECT_EQ(plan.count, 8u);
        EXPECT_EQ(plan.otherSections, 1u)
            << "the variant's data; the padding is no section to report";
        FreeUninstallPlan(&plan);
    }
    // The program before the table is the signature's to vouch for, but a
    // changed byte in the counted part is refused as before.
    file[0x420] ^= 1;
    UninstallPlan plan;
    EXPECT_NE(ReadUninstallerFile(file.data(), static_cast<uint32_t>(file.size()), &plan, nullptr),
              kLogSound);
    FreeUninstallPlan(&plan);
}

// ---- Digests and what a sealed log adds ----

TEST(LogDigest, IsTheCrc32OfZlibAndContinuesAcrossPieces) {
    const Bytes log = TypicalLog();
    const uint32_t whole = LogDigest(0, log.data(), static_cast<uint32_t>(log.size()));
    // LogDigest must match zlib's crc32 exactly, seed included.
    EXPECT_EQ(whole, static_cast<uint32_t>(crc32(0, log.data(), static_cast<uInt>(log.size()))));
    const uint32_t first = LogDigest(0, log.data(), 10);
    // The first piece's digest is passed as the seed for the rest, which must give the digest of
    // the whole.
    EXPECT_EQ(LogDigest(first, log.data() + 10, static_cast<uint32_t>(log.size() - 10)), whole);
    // With no bytes, the seed 0 comes back unchanged.
    EXPECT_EQ(LogDigest(0, nullptr, 0), 0u);
}

// What a current installer leaves: files (one kept), the folders it made, its
// digest over everything before it, and the end record.
Bytes SealedLogParts() {
    return Join(
        {kTexts,
         FilesSection({{".", "app.exe", 0},
                       {".\\data", "settings.ini", kLoggedKept},
                       {".\\data\\more", "a.txt", 0}}),
         ShortcutsSection({{0, "C:\\Menu\\Programs\\Hello", "App.lnk"}}), kVariantData,
         MadeFoldersSection({".", ".\\data", ".\\data\\more", "C:\\Menu\\Programs\\Hello"})});
}
Bytes SealedLog() { return Sealed(SealedLogParts()); }

TEST(UninstallLogReader, ASealedLogListsTheMadeFoldersLastMadeFirstAndTheKeptFile) {
    UninstallPlan plan;
    ASSERT_EQ(Read(SealedLog(), &plan), kLogSound);
    EXPECT_TRUE(plan.digested);
    // The made folders come first, last made first, then the shortcut and the files in reverse.
    // The kept file carries detail 16.
    EXPECT_EQ(
        Describe(plan),
        (std::vector<std::string>{
            "made:C:\\Menu\\Programs\\Hello||0", "made:.\\data\\more||0", "made:.\\data||0",
            "made:.||0", "link:C:\\Menu\\Programs\\Hello|App.lnk|0", "file:.\\data\\more|a.txt|0",
            "file:.\\data|settings.ini|16", "file:.|app.exe|0"}));
    EXPECT_EQ(plan.otherSections, 1u) << "the variant's data, as before";
    FreeUninstallPlan(&plan);

    // Without a digest, the same records make an older log: read, not digested.
    ASSERT_EQ(Read(Join({FilesSection({{".", "app.exe", 0}}), EndRecord()}), &plan), kLogSound);
    EXPECT_FALSE(plan.digested);
    FreeUninstallPlan(&plan);
}

// One changed byte anywhere in a sealed file, its program included, never
// changes what is removed: the log is refused; only a change to the digest
// section's own tag or flags reads the very same records (with its tag gone,
// as an older log, which the removal confines further).
TEST(UninstallLogReader, AChangedByteOfASealedFileIsRefusedOrChangesNothing) {
    const int32_t liveBefore = g_allocationProbe.live;
    // The program and the log are sealed together, so the digest covers the program bytes too.
    Bytes file = Sealed(Join({ProgramImage({{0x200, 0x200}}, 0x400), SealedLogParts()}));
    const auto read = [&](UninstallPlan* plan) {
        return ReadUninstallerFile(file.data(), static_cast<uint32_t>(file.size()), plan, nullptr);
    };
    UninstallPlan plan;
    ASSERT_EQ(read(&plan), kLogSound);
    ASSERT_TRUE(plan.digested);
    const std::vector<std::string> sealedItems = Describe(plan);
    FreeUninstallPlan(&plan);
    uint32_t start = 0;
    ASSERT_TRUE(FindProgramImageEnd(file.data(), static_cast<uint32_t>(file.size()), &start));
    // Sealed ends with a digest section and then the 8-byte end record. digestAt is where the
    // digest section's header starts, and its first 4 bytes are the tag and flags.
    const size_t digestAt = file.size() - 8 - (kChunkHeaderSize + kLogDigestBodySize);
    for (size_t at = 0; at < file.size(); ++at) {
        // Each byte is tried with its low bit, its high bit, and all its bits flipped.
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            file[at] ^= flip;
            // A change in the headers that moves where the log starts reads
            // other bytes as the log: not what this test is about.
            uint32_t end = 0;
            const bool sameStart =
                FindProgramImageEnd(file.data(), static_cast<uint32_t>(file.size()), &end) &&
                end == start;
            if (sameStart && read(&plan) == kLogSound) {
                // Only a flip inside the digest section's tag and flags may still read as sound.
                // When it does, it must give the very same items.
                EXPECT_TRUE(at >= digestAt && at < digestAt + 4)
                    << "byte " << at << " ^ " << int(flip);
                EXPECT_EQ(Describe(plan), sealedItems) << "byte " << at << " ^ " << int(flip);
            }
            // Called after every read, refused ones included, so a plan left by a failed read must
            // be safe to free.
            FreeUninstallPlan(&plan);
            // Flipping the same bits again restores the byte before the next trial.
            file[at] ^= flip;
        }
    }
    EXPECT_EQ(g_allocationProbe.live, liveBefore);
}

TEST(UninstallLogReader, DigestsAreCheckedInEveryInstallationsPart) {
    const Bytes first = Sealed(Join({kTexts, FilesSection({{".", "base.exe", 0}})}));
    // Dropping the final 8 bytes removes the end record, so that another installation's sections
    // can follow the first one's digest.
    const Bytes firstOpen(first.begin(), first.end() - 8);  // its end record replaced
    const Bytes addon = FilesSection({{".\\addon", "addon.dll", 0}});
    Bytes staleFirst = firstOpen;
    // The last byte of firstOpen is the last byte of the first part's digest.
    staleFirst[firstOpen.size() - 1] ^= 1;  // the first part's digest, damaged
    const Bytes changedRecord = Sealed(Join({kTexts, FilesSection({{".", "base.exe", 0}})}));
    Bytes renamed = changedRecord;
    // Flipping 0x20 changes the letter's case, which keeps the name valid and leaves only the
    // digest to catch the change.
    renamed[kTexts.size() + 8 + 4 + 2 + 1 + 2] ^= 0x20;  // "base.exe" becomes "Base.exe"
    struct Case {
        const char* name;
        Bytes log;
        LogProblem problem;
        bool digested;
    } cases[] = {
        {"an add-on sealed after a sealed product", Sealed(Join({firstOpen, addon})), kLogSound,
         true},
        {"an add-on of an older installer after a sealed product",
         Join({firstOpen, addon, EndRecord()}), kLogSound, false},
        {"a damaged first digest under a good last one", Sealed(Join({staleFirst, addon})),
         kLogDigestMismatch, false},
        {"a record renamed after sealing", renamed, kLogDigestMismatch, false},
        {"a record added after sealing",
         Join({Bytes(firstOpen.begin(), firstOpen.end() - 12), addon,
               Bytes(firstOpen.end() - 12, firstOpen.end()), EndRecord()}),
         kLogDigestMismatch, false},
        {"a digest body of the wrong size",
         Join({kTexts, Section(kSectionLogDigest, 0, Bytes(5, 0)), EndRecord()}), kLogBadRecord,
         false},
        {"a sealed log whose end record has other flags",
         Join({firstOpen, EndRecord(kEndRecordLogComplete | 1)}), kLogCutSection, false},
        {"a made folder that climbs out", Sealed(Join({MadeFoldersSection({".\\..\\Windows"})})),
         kLogBadName, false},
        {"a made folder relative to the current one", Sealed(Join({MadeFoldersSection({"Tools"})})),
         kLogBadName, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallPlan plan;
        EXPECT_EQ(Read(c.log, &plan), c.problem);
        // digested is set only when every digest in the log has checked out.
        EXPECT_EQ(plan.digested, c.digested);
        if (c.problem != kLogSound) EXPECT_EQ(plan.count, 0u);
        // A sound case looks up the mismatch text, so a problem's text is checked in each case.
        EXPECT_STRNE(LogProblemText(c.problem == kLogSound ? kLogDigestMismatch : c.problem), "");
        FreeUninstallPlan(&plan);
    }
}

TEST(LoggedPaths, RelativeFoldersLieInTheUninstallersFolder) {
    struct Case {
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {".", "C:\\Apps\\Hello\\a.txt"},
        {".\\data\\x", "C:\\Apps\\Hello\\data\\x\\a.txt"},
        {"D:\\Shared", "D:\\Shared\\a.txt"},
        {"D:", "D:\\a.txt"},
    };
    // Folders starting with '.' are joined onto the uninstaller's folder; "D:" gets its backslash
    // added, giving "D:\\a.txt".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        RemovalItem item = {
            kRemoveFile, 0, {c.folder, static_cast<uint16_t>(strlen(c.folder))}, {"a.txt", 5}};
        char path[260];
        ASSERT_TRUE(LoggedItemPath(path, sizeof path, "C:\\Apps\\Hello", item));
        EXPECT_STREQ(path, c.expected);
        // Only the folders that start with '.' count as lying below the uninstaller's own folder.
        EXPECT_EQ(IsBelowOwnFolder(item.folder), c.folder[0] == '.');
    }
}

TEST(LoggedPaths, APathThatDoesNotFitIsRefusedNotCut) {
    const std::string longName(250, 'n');
    RemovalItem item = {
        kRemoveFile, 0, {".\\sub", 5}, {longName.c_str(), static_cast<uint16_t>(longName.size())}};
    char path[260];
    // 250 name characters plus "C:\\Apps\\sub\\" come to more than 259 characters. The path is
    // refused, and the buffer is left empty rather than holding a cut path.
    EXPECT_FALSE(LoggedItemPath(path, sizeof path, "C:\\Apps", item));
    EXPECT_STREQ(path, "");
    // Exactly full: 259 characters and the terminator.
    const std::string fits(259 - strlen("C:\\Apps\\sub\\"), 'n');
    item.name = {fits.c_str(), static_cast<uint16_t>(fits.size())};
    ASSERT_TRUE(LoggedItemPath(path, sizeof path, "C:\\Apps", item));
    EXPECT_EQ(strlen(path), 259u);

    char parent[] = "C:\\Apps\\sub";
    ASSERT_TRUE(CutToParent(parent));
    EXPECT_STREQ(parent, "C:\\Apps");
    char root[] = "C:";
    // "C:" has no parent to cut back to.
    EXPECT_FALSE(CutToParent(root));
}

// The line the progress window shows for each kind of item.
TEST(LoggedPaths, EachKindOfItemIsDescribedForThePerson) {
    auto text = [](const char* t) { return LogText{t, static_cast<uint16_t>(strlen(t))}; };
    struct Case {
        RemovalItem item;
        const char* expected;
    };
    // The root numbers show as 0 HKCR, 1 HKCU, 2 HKLM and 3 HKU. An empty value name leaves a
    // trailing backslash. A '.' INI path is joined to the folder, while a bare INI name is shown
    // as it is.
    const Case cases[] = {
        {{kRemoveFile, 0, text(".\\data"), text("a.txt"), {}}, "C:\\Apps\\data\\a.txt"},
        {{kRemoveFile, 0, text("D:\\Shared"), text("b.dll"), {}}, "D:\\Shared\\b.dll"},
        {{kRemoveShortcut, 1, text("C:\\Menu\\Hello"), text("Hello.lnk"), {}},
         "C:\\Menu\\Hello\\Hello.lnk"},
        {{kRemoveRegistryValue, 2, text("Software\\Hello"), text("Dir"), {}},
         "HKLM\\Software\\Hello\\Dir"},
        {{kRemoveRegistryValue, 0, text(".hello"), text(""), {}}, "HKCR\\.hello\\"},
        {{kRemoveEmptyKey, 1, text("Software\\Hello"), {}, {}}, "HKCU\\Software\\Hello"},
        {{kRemoveEmptyKey, 3, text("S-1\\Hello"), {}, {}}, "HKU\\S-1\\Hello"},
        {{kRemoveIniEntry, 0, text(".\\hello.ini"), text("Paths"), text("Root")},
         "C:\\Apps\\hello.ini [Paths] Root"},
        {{kRemoveIniEntry, 0, text("win.ini"), text("Hello"), text("On")}, "win.ini [Hello] On"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char out[260];
        ASSERT_TRUE(DescribeRemovalItem(out, sizeof out, "C:\\Apps", c.item));
        EXPECT_STREQ(out, c.expected);
        // One byte short: refused, and nothing half-written is shown.
        const uint32_t exact = static_cast<uint32_t>(strlen(c.expected)) + 1;
        // One byte short of the exact size is refused, and the output is emptied.
        EXPECT_FALSE(DescribeRemovalItem(out, exact - 1, "C:\\Apps", c.item));
        EXPECT_STREQ(out, "");
    }
}

TEST(LoggedPaths, ShellFoldersAndThoseAboveThemAreProtected) {
    const char* base = "C:\\Users\\me\\Start Menu\\Programs";
    EXPECT_TRUE(IsSameOrAbove("C:\\Users\\me\\Start Menu\\Programs", base));
    // The comparison ignores letter case.
    EXPECT_TRUE(IsSameOrAbove("c:\\users\\ME\\start menu\\programs", base));
    EXPECT_TRUE(IsSameOrAbove("C:\\Users\\me", base));
    EXPECT_TRUE(IsSameOrAbove("C:", base));
    EXPECT_FALSE(IsSameOrAbove("C:\\Users\\me\\Start Menu\\Programs\\Hello", base));
    // "C:\\Users\\m" is only a textual prefix of a longer name, not a folder above the base, so it
    // is refused.
    EXPECT_FALSE(IsSameOrAbove("C:\\Users\\m", base));
    EXPECT_FALSE(IsSameOrAbove("D:\\Users", base));
}

TEST(UninstallSwitches, SilentSwitchesAndUnknownWords) {
    struct Case {
        const char* line;
        bool silent, fromInstaller, known;
    };
    // /S, /s, /q and /Q make the run silent, and /x marks it as started by the installer too. A /S
    // inside the quoted program path is not a switch. Any unknown word, or a /LOG without a
    // non-empty value, makes the whole line unknown.
    const Case cases[] = {
        {"\"C:\\Program Files\\P\\Uninstall.exe\"", false, false, true},
        {"\"C:\\Program Files\\P\\Uninstall.exe\" /S", true, false, true},
        {"C:\\P\\Uninstall.exe /x", true, true, true},
        {"Uninstall.exe   /s  ", true, false, true},
        {"Uninstall.exe /Silent", false, false, false},
        {"Uninstall.exe /S extra", true, false, false},
        {"\"C:\\odd /S\\Uninstall.exe\"", false, false, true},
        {"Uninstall.exe /", false, false, false},
        {"Uninstall.exe /q", true, false, true},
        {"Uninstall.exe /Q /LOG=C:\\u.log", true, false, true},
        {"Uninstall.exe /log=\"C:\\My Logs\\u.log\" /S", true, false, true},
        {"Uninstall.exe /LOG=", false, false, false},
        {"Uninstall.exe /LOG=\"\"", false, false, false},
        {"Uninstall.exe /LOG", false, false, false},
        {"Uninstall.exe /LOGX=a", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        UninstallSwitches s;
        ParseUninstallSwitches(c.line, &s);
        EXPECT_EQ(s.known, c.known);
        EXPECT_FALSE(s.isCopy);
        // silent and fromInstaller are checked only for lines that were understood.
        if (c.known) EXPECT_EQ(s.silent, c.silent);
        if (c.known) EXPECT_EQ(s.fromInstaller, c.fromInstaller);
    }
}

// The copy in the temp folder reads back exactly what the original wrote,
// a path with blanks included; anything short of the whole switch is refused.
TEST(UninstallSwitches, TheCopysSwitchCarriesTheOriginalAndItsHandles) {
    char line[512];
    // The copy's line carries the silent flag, the original process and pipe numbers, the
    // original's path and the log path. 4294967295 checks that the largest 32-bit number survives
    // the round trip.
    ASSERT_TRUE(FormatCopyCommandLine(line, sizeof line, "C:\\Temp\\ku1.exe", true, 4294967295u, 12,
                                      "C:\\Program Files\\P Q\\Uninstall.exe", ""));
    UninstallSwitches s;
    ParseUninstallSwitches(line, &s);
    EXPECT_TRUE(s.known);
    EXPECT_TRUE(s.silent);
    EXPECT_TRUE(s.isCopy);
    EXPECT_EQ(s.originalProcess, 4294967295u);
    EXPECT_EQ(s.resultPipe, 12u);
    EXPECT_STREQ(s.originalPath, "C:\\Program Files\\P Q\\Uninstall.exe");

    ASSERT_TRUE(
        FormatCopyCommandLine(line, sizeof line, "C:\\T\\ku.exe", false, 1, 2, "C:\\U.exe", ""));
    ParseUninstallSwitches(line, &s);
    EXPECT_TRUE(s.known && s.isCopy && !s.silent);

    // An exact fit, and one byte short: refused, never cut.
    const size_t length = strlen(line);
    EXPECT_TRUE(FormatCopyCommandLine(line, static_cast<uint32_t>(length + 1), "C:\\T\\ku.exe",
                                      false, 1, 2, "C:\\U.exe", ""));
    // The exact fit needs strlen plus one byte for the terminator; one byte less is refused, and
    // the line is emptied.
    EXPECT_FALSE(FormatCopyCommandLine(line, static_cast<uint32_t>(length), "C:\\T\\ku.exe", false,
                                       1, 2, "C:\\U.exe", ""));
    EXPECT_STREQ(line, "");
    const std::string longPath(300, 'a');

    // /O needs two decimal numbers that fit in 32 bits (4294967296 does not) and then a non-empty
    // quoted path, with nothing after the closing quote.
    const char* refused[] = {
        "u.exe /O",
        "u.exe /O 1 2",
        "u.exe /O 1 \"C:\\U.exe\"",
        "u.exe /O 1 2 C:\\U.exe",
        "u.exe /O 1 2 \"\"",
        "u.exe /O 1 2 \"C:\\U.exe",
        "u.exe /O 1x 2 \"C:\\U.exe\"",
        "u.exe /O 4294967296 2 \"C:\\U.exe\"",
        "u.exe /O 1 2 \"C:\\U.exe\"x",
    };
    for (const char* r : refused) {
        SCOPED_TRACE(r);
        ParseUninstallSwitches(r, &s);
        EXPECT_FALSE(s.known);
    }
    // A 300-character original path does not fit, so it is refused rather than cut.
    const std::string tooLong = "u.exe /O 1 2 \"" + longPath + "\"";
    ParseUninstallSwitches(tooLong.c_str(), &s);
    EXPECT_FALSE(s.known);
}

// The log named on the original's command line reaches its copy, which adds
// to it; one that does not fit is refused, never cut.
TEST(UninstallSwitches, TheLogFileReachesTheCopy) {
    UninstallSwitches s;
    ParseUninstallSwitches("u.exe /Q /LOG=C:\\Logs\\remove.log", &s);
    ASSERT_TRUE(s.known);
    EXPECT_STREQ(s.logPath, "C:\\Logs\\remove.log");

    char line[1024];
    ASSERT_TRUE(FormatCopyCommandLine(line, sizeof line, "C:\\T\\ku.exe", true, 1, 2, "C:\\U.exe",
                                      "C:\\My Logs\\remove.log"));
    ParseUninstallSwitches(line, &s);
    EXPECT_TRUE(s.known && s.isCopy && s.silent);
    EXPECT_STREQ(s.originalPath, "C:\\U.exe");
    EXPECT_STREQ(s.logPath, "C:\\My Logs\\remove.log");

    const std::string tooLong = "u.exe /LOG=C:\\" + std::string(300, 'a');
    ParseUninstallSwitches(tooLong.c_str(), &s);
    EXPECT_FALSE(s.known);
}

// The package's texts replace the defaults one by one; an empty or cut text
// keeps its default, and only the first "%s" is filled, never cut.
TEST(UninstallTexts, ThePackagesTextsInOrderWithDefaultsForTheRest) {
    // The body holds 8 + 1 + 1 + 5 + 1 + 7 = 23 bytes: "My Title", an empty text, "Gone.", and
    // "Restart" with no terminator.
    const std::string body("My Title\0\0Gone.\0Restart", 23);  // the last one cut
    UninstallTexts t;
    ReadUninstallTexts(reinterpret_cast<const uint8_t*>(body.data()),
                       static_cast<uint32_t>(body.size()), &t);
    EXPECT_STREQ(t.text[kUninstallTextTitle], "My Title");
    EXPECT_STREQ(t.text[kUninstallTextQuestion], kUninstallTextDefaults[kUninstallTextQuestion]);
    EXPECT_STREQ(t.text[kUninstallTextDone], "Gone.");
    EXPECT_STREQ(t.text[kUninstallTextRestart], kUninstallTextDefaults[kUninstallTextRestart]);
    EXPECT_STREQ(t.text[kUninstallTextSharedQuestion],
                 kUninstallTextDefaults[kUninstallTextSharedQuestion]);
    // With no body every text is its default; the title's default is "Uninstall".
    ReadUninstallTexts(nullptr, 0, &t);
    EXPECT_STREQ(t.text[kUninstallTextTitle], "Uninstall");
    // A package made before the progress heading existed gives six texts.
    const std::string older("T\0Q %s\0D\0R\0L\0S %s\0", 18);
    ReadUninstallTexts(reinterpret_cast<const uint8_t*>(older.data()),
                       static_cast<uint32_t>(older.size()), &t);
    EXPECT_STREQ(t.text[kUninstallTextSharedQuestion], "S %s");
    EXPECT_STREQ(t.text[kUninstallTextProgress], kUninstallTextDefaults[kUninstallTextProgress]);

    char out[16];
    EXPECT_TRUE(FillPlaceholder(out, sizeof out, "Remove %s?", "P"));
    EXPECT_STREQ(out, "Remove P?");
    // Only the first "%s" is filled; "%d", the second "%s" and "%%" are copied as they are.
    EXPECT_TRUE(FillPlaceholder(out, sizeof out, "%s %d %s%%", "x"));
    EXPECT_STREQ(out, "x %d %s%%");
    EXPECT_TRUE(FillPlaceholder(out, sizeof out, "No mark", "x"));
    EXPECT_STREQ(out, "No mark");
    // The 16-byte buffer takes 15 characters and the terminator. Sixteen characters are refused,
    // and the output is emptied.
    EXPECT_TRUE(FillPlaceholder(out, sizeof out, "%s", "fifteen chars!!"));
    EXPECT_FALSE(FillPlaceholder(out, sizeof out, "%s", "sixteen chars!!!"));
    EXPECT_STREQ(out, "");
}

}  // namespace
