// Golden packages: files written byte by byte by tests/golden/make_golden.py
// from the record tables, without kestrel-pack and without the record layout
// shared by the runtime and the writer. Every other package in the tests comes
// from kestrel-pack's writer, so an offset that is wrong on both sides passes
// there; here the runtime's loader, the inspector and kestrel-pack's writer
// each meet bytes they did not make.
//
// The values checked below are the ones the generator wrote; the generator
// names each field it writes.
#include <gtest/gtest.h>

#include <bzlib.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "engine/decompress_entry.h"
#include "package/archive_stream.h"
#include "package/file_list.h"
#include "package/setup_config.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "tests/support/package_fixture.h"
#include "tests/support/run_fixture.h"
#include "tools/pack/default_texts.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"

namespace fs = std::filesystem;
using kpack::Bytes;

namespace {

// ---- Where the golden files are, and reading them ----

// The build names the folder: a compiler cache may rewrite __FILE__ relative to the
// build tree, which would make the fixtures unfindable from the test's own folder.
fs::path GoldenDir() { return fs::path(KESTREL_GOLDEN_DIR); }

// Reads a whole file in binary mode. A file that cannot be opened is reported as a test failure
// and yields an empty Bytes.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Golden reads the packages at the top of the golden folder; GoldenFile reads the source files
// under its files subfolder.
Bytes Golden(const std::string& name) { return ReadBytes(GoldenDir() / name); }
Bytes GoldenFile(const std::string& name) { return ReadBytes(GoldenDir() / "files" / name); }

// The file times the generator stores for bin/tool.exe (2004-06-15 12:00:00
// UTC): the same moment as seconds since 1970 and as a FILETIME.
constexpr int64_t kFixedUnixTime = 1087300800;
// FILETIME counts 100-ns ticks from 1601, and 11644473600 s separate 1601 from 1970: (1087300800 +
// 11644473600) × 10^7 = 127317744000000000.
constexpr uint64_t kFixedFileTime = (uint64_t(kFixedUnixTime) + 11644473600ull) * 10000000ull;

// Little-endian readers: the bytes {0x34, 0x12} give 0x1234. The Le32 shifts are done on uint32_t,
// so a top byte of 0x80 or more does not shift into an int's sign bit.
uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The low half comes from p and the high half from p + 4.
uint64_t Le64(const uint8_t* p) { return Le32(p) | uint64_t(Le32(p + 4)) << 32; }

// ---- An independent walk of a package: marker, chunks, end record, archive ----

Bytes Decode(uint8_t method, const uint8_t* stream, size_t length, size_t size) {
    // The buffer is sized to the expected length up front. Both decoders write at most that much,
    // and the buffer is then trimmed to what they actually produced.
    Bytes out(size);
    // Method 1 is decoded with zlib's one-shot uncompress and method 2 with bzip2's buffer call.
    // The walk uses these libraries directly and not the runtime's decoder.
    if (method == 1) {
        uLongf n = static_cast<uLongf>(size);
        EXPECT_EQ(uncompress(out.data(), &n, stream, static_cast<uLong>(length)), Z_OK);
        out.resize(n);
    } else if (method == 2) {
        // The two zeros are bzip2's small-memory mode off and verbosity 0.
        unsigned int n = static_cast<unsigned int>(size);
        EXPECT_EQ(
            BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.data()), &n,
                                       const_cast<char*>(reinterpret_cast<const char*>(stream)),
                                       static_cast<unsigned int>(length), 0, 0),
            BZ_OK);
        out.resize(n);
    } else {
        // Any other method byte fails the test and yields no bytes.
        ADD_FAILURE() << "unknown method " << int(method);
        out.clear();
    }
    return out;
}

// A chunk as the walk finds it. record holds the plain body, or, when flag bit 0 is set, the body
// after decoding.
struct WalkedChunk {
    uint16_t id, flags;
    Bytes record;  // the body, decoded when it is a compression frame
};

// Everything Walk takes from a package. marker is 0 when no marker was found, which cannot clash
// with a real position because the search starts at 1020.
struct Walked {
    size_t marker = 0;
    std::vector<WalkedChunk> chunks;  // without the end record
    uint16_t endFlags = 0;
    uint32_t endSize = 0;
    // This is also where the runtime's archiveBase must point, as the load tests check.
    size_t lengthOffset = 0;  // file offset of the end record's u32
    Bytes archive;            // the archive bytes the end record announces

    // An archive member (method byte + stream) decoded to `size` bytes.
    Bytes Member(uint32_t offset, uint32_t storedSize, uint32_t size) const {
        // The sum is formed in 64 bits so the check itself cannot wrap around.
        EXPECT_LE(uint64_t{offset} + storedSize, archive.size());
        // A storedSize of 0 has no method byte to read, so it yields an empty result instead of a
        // decode.
        if (storedSize < 1 || offset + storedSize > archive.size()) return {};
        // The first byte at offset picks the method, and the stream after it is storedSize - 1
        // bytes long.
        return Decode(archive[offset], &archive[offset + 1], storedSize - 1, size);
    }
};

// Scans from 1020 for the marker, then reads chunks. Each chunk has an 8-byte header (u16 id, u16
// flags, u32 size) and then size body bytes. Id 0x7F7F is the end record: its body starts with the
// u32 archive length, and the archive bytes follow.
Walked Walk(const Bytes& file) {
    Walked w;
    static const uint8_t marker[6] = {'w', 'w', 0x67, 0x54, 0x29, 0x48};
    // The first match wins, and once marker is set the loop condition stops the search.
    for (size_t at = 1020; at + 6 <= file.size() && !w.marker; ++at)
        if (std::equal(marker, marker + 6, &file[at])) w.marker = at;
    EXPECT_NE(w.marker, 0u) << "no marker";
    size_t at = w.marker + 6;
    while (at + 8 <= file.size()) {
        const uint16_t id = Le16(&file[at]), flags = Le16(&file[at + 2]);
        const uint32_t size = Le32(&file[at + 4]);
        at += 8;
        // A chunk that runs past the file breaks the loop and is reported as a missing end record.
        if (at + size > file.size()) break;
        if (id == 0x7F7F) {
            w.endFlags = flags;
            w.endSize = size;
            w.lengthOffset = at;
            const uint32_t length = Le32(&file[at]);
            // The archive is cut at the file's end, so a short file yields fewer archive bytes
            // than the length announces, as cut.pkg does.
            const size_t end = std::min(file.size(), at + 4 + size_t{length});
            w.archive.assign(file.begin() + at + 4, file.begin() + end);
            return w;
        }
        WalkedChunk c{id, flags, {}};
        // A framed body starts with the u32 decoded size, then the method byte at +4, then a
        // stream of size - 5 bytes. A chunk stored as 140 bytes thus has a 135-byte stream.
        if (flags & 1)
            c.record = Decode(file[at + 4], &file[at + 5], size - 5, Le32(&file[at]));
        else
            c.record.assign(file.begin() + at, file.begin() + at + size);
        w.chunks.push_back(std::move(c));
        at += size;
    }
    ADD_FAILURE() << "no end record";
    return w;
}

// ---- Loading through the runtime ----

// Loads a golden package from a temp copy (the fixture deletes what it loads).
struct GoldenLoad {
    fixture::RunFixture run;
    Bytes file;
    bool loaded;
    // Members are built in declaration order. run sets up the runtime state first, then file is
    // read, then loaded passes that file to run.Load.
    explicit GoldenLoad(const std::string& name) : file(Golden(name)), loaded(run.Load(file)) {}
};

struct Decompressed {
    int result = -1;
    uint32_t count = 0, sum = 0;
    Bytes bytes;
};

// The entry's member, read from the loaded package's archive as the file loop reads it.
Decompressed DecompressMember(const FileEntry* e) {
    // Reads the entry's member the way the file loop does: open the archive, seek to the entry's
    // offset, decompress with the entry's file size as the write limit, then close.
    Decompressed d;
    EXPECT_TRUE(OpenArchive());
    EXPECT_EQ(PositionArchive(EntryArchiveOffset(e)), Positioning::kOk);
    EntryOutput output{fixture::AppendToBytes, &d.bytes, EntryFileSize(e)};
    d.result = DecompressEntry(output, &g_archive.volume, EntryStoredSize(e), &d.count, &d.sum);
    CloseArchive();
    return d;
}

// Wraps the looked-up text in a std::string, so EXPECT_EQ compares the text itself rather than
// pointers.
std::string Message(uint32_t section, uint32_t index) { return LookupMessage(section, index); }

// Where an entry's strings start, counted from the record.
ptrdiff_t StringsAt(const FileEntry* e) {
    // Byte distance from the start of the entry record to its first string. It is 44 when the
    // record has neither optional block.
    return reinterpret_cast<const uint8_t*>(EntryString(e, 0)) - e;
}

// ---- Configuration pages, read by the offsets of the WizardPage and PageControl tables ----

struct Control {
    uint16_t kind, id;
    uint32_t style, exStyle, flags;
    int32_t left, top, right, bottom;
    bool operator==(const Control& o) const {
        return kind == o.kind && id == o.id && style == o.style && exStyle == o.exStyle &&
               flags == o.flags && left == o.left && top == o.top && right == o.right &&
               bottom == o.bottom;
    }
};
// gtest calls this to print a Control when a comparison fails. It shows style, exStyle and flags
// in hex, then switches back to decimal.
void PrintTo(const Control& c, std::ostream* os) {
    *os << "kind " << c.kind << " id " << c.id << " style " << std::hex << c.style << " ex "
        << c.exStyle << " flags " << c.flags << std::dec << " (" << c.left << "," << c.top << ")-("
        << c.right << "," << c.bottom << ")";
}

// Reads count records at a 32-byte stride from first. It checks no bounds; callers make sure the
// range lies inside the record.
std::vector<Control> Controls(const uint8_t* first, uint32_t count) {
    std::vector<Control> out;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* c = first + 32 * i;
        out.push_back(Control{uint16_t(Le16(c)), uint16_t(Le16(c + 2)), Le32(c + 4), Le32(c + 8),
                              Le32(c + 12), int32_t(Le32(c + 16)), int32_t(Le32(c + 20)),
                              int32_t(Le32(c + 24)), int32_t(Le32(c + 28))});
    }
    return out;
}

constexpr uint32_t kRich = 0x50000804;  // WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY
// The two header controls that every page of the minimal package carries.
const std::vector<Control> kHeader = {{15, 1046, kRich, 0, 0, 15, 8, 485, 28},
                                      {15, 1047, kRich, 0, 0, 25, 30, 485, 54}};
// The minimal package's button bar. Only id 1 has style bit 0 set, which the inspector prints as
// style 0x50010001.
const std::vector<Control> kButtonBar = {{3, 1045, 0x50010000, 0, 0, 242, 13, 322, 36},
                                         {3, 1, 0x50010001, 0, 0, 324, 13, 404, 36},
                                         {3, 2, 0x50010000, 0, 0, 414, 13, 490, 36}};

// ==== The generator reproduces the checked-in files ====

TEST(GoldenFiles, TheGeneratorReproducesTheCheckedInFilesByteForByte) {
    // system returns nonzero when python3 cannot run, so the test is skipped rather than failed.
    if (system("python3 -c '' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is missing: generator not run";
    const fs::path out = fixture::TempFileName("golden");
    fs::create_directories(out);
    const std::string command =
        "python3 '" + (GoldenDir() / "make_golden.py").string() + "' --out '" + out.string() + "'";
    // Both paths are single-quoted, so spaces in them survive the shell.
    ASSERT_EQ(system(command.c_str()), 0) << command;
    // The generator's fresh output must match every checked-in package and source file byte for
    // byte.
    for (const char* name :
         {"minimal.pkg", "compressed.pkg", "cut.pkg", "files/readme.txt", "files/bin/tool.exe"})
        EXPECT_TRUE(ReadBytes(out / name) == ReadBytes(GoldenDir() / name))
            << name << " differs from the generator's output: rerun tests/golden/make_golden.py";
    fs::remove_all(out);
}

// ==== The runtime's loader over the minimal package ====

TEST(GoldenMinimal, LoadsCompleteWithTheEndRecordsArchiveValues) {
    GoldenLoad g("minimal.pkg");
    ASSERT_TRUE(g.loaded);
    const Walked w = Walk(g.file);
    // The marker sits at 1020, the first position Walk searches.
    EXPECT_EQ(w.marker, 1020u);
    EXPECT_TRUE(g_package.complete);
    EXPECT_EQ(g_package.variantCount, 1);
    EXPECT_EQ(g_runState.currentVariant, 0);
    EXPECT_FALSE(g_runState.silent);
    EXPECT_EQ(g_archive.archiveBase, w.lengthOffset);
    EXPECT_EQ(g_archive.archiveBytesInFile, 399u);
    // The archive runs to the file's end: the base plus the 4-byte length plus 399 archive bytes
    // equals the file size (3787, per the inspector case below).
    EXPECT_EQ(g_archive.archiveBase + 4 + g_archive.archiveBytesInFile, g.file.size());
    EXPECT_EQ(g_package.entryCount, 2u);
    // No registry or INI file answers here: the default folder is the record's.
    EXPECT_STREQ(g_runState.installFolder, "C:\\Golden Product");
}

TEST(GoldenMinimal, ConfigurationFields) {
    GoldenLoad g("minimal.pkg");
    ASSERT_TRUE(g.loaded);
    const SetupConfig& c = g_package.config;
    namespace L = config_layout;
    EXPECT_EQ(ConfigFlags(c),
              uint32_t{kRemoveOtherVariants | kGradient | kRestartPromptWhenUnattended});
    // COLORREF byte order: red, green, blue, unused.
    EXPECT_EQ(ConfigU32(c, L::gradientStart), 0x00563412u);
    EXPECT_EQ(ConfigU32(c, L::gradientEnd), 0x00EFCDABu);
    EXPECT_EQ(ConfigI32(c, L::clientWidth), 500);
    EXPECT_EQ(ConfigI32(c, L::clientHeight), 360);
    EXPECT_EQ(ConfigU32(c, L::barFlags), uint32_t{kBarEtchedLine});
    // The offsets follow LOGFONT: lfHeight at 0, lfWeight at 16, lfItalic at 20, lfFaceName at 28.
    EXPECT_EQ(ConfigI32(c, L::wizardFont), -12);       // lfHeight
    EXPECT_EQ(ConfigI32(c, L::wizardFont + 16), 700);  // lfWeight
    EXPECT_EQ(c.record[L::wizardFont + 20], 1);        // lfItalic
    EXPECT_STREQ(reinterpret_cast<const char*>(c.record + L::wizardFont + 28),
                 "Verdana");  // lfFaceName
    // The same byte order makes 0x00F0E8E0 show as #E0E8F0 in the inspector.
    EXPECT_EQ(ConfigI32(c, L::barColour), 0x00F0E8E0);
    EXPECT_EQ(ConfigI32(c, L::barHeight), 46);
    // 0x80000002 is HKEY_LOCAL_MACHINE, printed as HKLM.
    EXPECT_EQ(ConfigU32(c, L::installedKeyRoot), 0x80000002u);
    EXPECT_STREQ(ConfigString(c, L::installedKeyOffset), "Software\\Golden Product");
    EXPECT_STREQ(ConfigString(c, L::requiredFileOffset), "#InstallDir#\\base.dat");
    // A string offset of 0 means the string is absent, and the accessor returns nullptr for it.
    EXPECT_EQ(ConfigString(c, L::downloadUrlOffset), nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ConfigExtensionKey(c)[i], 0) << i;

    ASSERT_EQ(ConfigI32(c, L::barControlCount), 3);
    // The control table sits at the offset stored in the record, counted from the record's start.
    EXPECT_EQ(Controls(c.record + ConfigU32(c, L::barControlsOffset), 3), kButtonBar);

    // Pages 0 (welcome), 5 (progress) and 6 (end); every other type has none.
    struct PageCase {
        uint32_t type;
        std::vector<Control> controls;
    };
    const PageCase pages[] = {
        {0,
         {{15, 1000, kRich, 0, 0, 20, 12, 480, 58},
          {15, 1001, kRich, 0, 0, 20, 62, 480, 98},
          {15, 1002, kRich, 0, 0, 20, 104, 480, 216},
          {15, 1003, kRich, 0, 0, 20, 222, 480, 248}}},
        {5,
         {{1, 1000, 0x50000000, 0, 0, 20, 16, 70, 32},
          {1, 1008, 0x50000000, 0, 0, 74, 16, 480, 32},
          {12, 1009, 0x50000001, 0, 0, 20, 40, 430, 58},
          {1, 1010, 0x50000000, 0, 0, 436, 40, 480, 58},
          {15, 1001, kRich, 0, 0, 20, 70, 480, 248}}},
        {6,
         {{15, 1000, kRich, 0, 0, 20, 10, 480, 56},
          {15, 1001, kRich, 0, 0, 20, 60, 480, 86},
          {15, 1002, kRich, 0, 0, 20, 90, 480, 116},
          {3, 1014, 0x40010000, 0, 0, 20, 122, 160, 146},
          {4, 1015, 0x40010003, 0, 0, 20, 152, 480, 170},
          {15, 1003, kRich, 0, 0, 20, 226, 480, 248}}},
    };
    // Every page type outside 0, 5 and 6 must have no page record.
    for (uint32_t type : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u, 11u, 12u})
        EXPECT_EQ(ConfigPage(c, type), nullptr) << type;
    for (const PageCase& p : pages) {
        SCOPED_TRACE("page type " + std::to_string(p.type));
        const uint8_t* page = ConfigPage(c, p.type);
        ASSERT_NE(page, nullptr);
        // The page's 56-byte fixed part must lie wholly inside the configuration record.
        ASSERT_GT(page, c.record);
        ASSERT_LT(page + 56, c.record + c.length);
        EXPECT_EQ(Le32(page + 0), 0x100u);              // flags: etched line under the header
        EXPECT_EQ(int32_t(Le32(page + 4)), -1);         // page colour
        EXPECT_EQ(Le32(page + 8), 0x00302010u);         // page text colour
        EXPECT_EQ(int32_t(Le32(page + 12)), -1);        // box colour
        EXPECT_EQ(Le32(page + 16), 0u);                 // side width
        EXPECT_EQ(int32_t(Le32(page + 20)), -1);        // side colour
        EXPECT_EQ(Le32(page + 24), 0u);                 // side picture
        EXPECT_EQ(Le32(page + 28), 58u);                // header height
        EXPECT_EQ(Le32(page + 32), 0x00FFFFFFu);        // header colour
        EXPECT_EQ(Le32(page + 36), 0x00800000u);        // header text colour
        EXPECT_EQ(Le32(page + 40), 0u);                 // header picture
        // Counts use ASSERT, because the Controls reads below trust them.
        ASSERT_EQ(Le16(page + 44), p.controls.size());  // page control count
        ASSERT_EQ(Le16(page + 46), 2u);                 // header control count
        // The control-list offsets at 48 and 52 count from the page record, not from the
        // configuration record.
        EXPECT_EQ(Controls(page + Le32(page + 48), Le16(page + 44)), p.controls);
        EXPECT_EQ(Controls(page + Le32(page + 52), 2), kHeader);
    }
}

TEST(GoldenMinimal, VariantFieldsAndMessages) {
    GoldenLoad g("minimal.pkg");
    ASSERT_TRUE(g.loaded);
    const uint8_t* v = g_package.currentTexts;
    ASSERT_NE(v, nullptr);
    namespace L = variant_layout;
    EXPECT_EQ(VariantFlags(v), kFolderEditable | kRememberFolderInRegistry | kRegisterUninstall |
                                   kDocumentationButton);
    EXPECT_EQ(VariantWizardFlags(v), uint32_t{kSkipEndPageOnSuccess | kTitleInCaption});
    // Root 1 is what the inspector prints as HKCU for this package.
    EXPECT_EQ(VariantFolderRegRoot(v), 1u);
    const struct {
        uint32_t field;
        const char* value;
    } strings[] = {{L::productName, "Golden Product"},
                   {L::variantName, "Standard"},
                   {L::defaultFolder, "C:\\Golden Product"},
                   {L::folderRegKey, "Software\\Golden"},
                   {L::folderRegValue, "Folder"},
                   {L::folderIniFile, "golden.ini"},
                   {L::folderIniSection, "Setup"},
                   {L::folderIniKey, "Folder"}};
    for (const auto& s : strings)
        EXPECT_STREQ(VariantString(v, s.field), s.value) << "field at " << s.field;
    const uint8_t* sequence = VariantPageSequence(v);
    // The sequence welcome, progress, end is closed by 0xFF.
    EXPECT_EQ(std::vector<uint8_t>(sequence, sequence + 4), (std::vector<uint8_t>{0, 5, 6, 0xFF}));

    // Any index past a section's count, a section whose offset is 0, a section with count 0 and a
    // section number past the table all read as "".
    const struct {
        uint32_t section, index;
        const char* text;
    } messages[] = {
        {0, 0, "Welcome"},
        {0, 1, ""},
        {0, 2, "<fontsize=12><b>Welcome to Golden Product</b></font>"},
        {0, 5, "Click 'Next' to continue."},
        {0, 6, ""},                                         // past the section's 6 texts
        {5, 0, ""},                                         // section absent (offset 0)
        {6, 2, "Golden Product a \xE9t\xE9 install\xE9."},  // code page 1252 bytes
        {7, 0, "Golden Product 1.0 Setup"},
        {7, 2, ""},
        {7, 10, "In use:\n%s"},
        {7, 28, "Insert disk %d."},
        {7, 31, "This file contains invalid data."},
        {7, 32, ""},
        {8, 0, "< &Back"},
        {8, 6, "&Restart"},
        {9, 0, ""},  // present with count 0
        {12, 0, ""},
        {13, 0, ""},  // no such section
    };
    // Message compares as std::string, so an empty result and "" are equal.
    for (const auto& m : messages)
        EXPECT_EQ(Message(m.section, m.index), m.text)
            << "(" << m.section << ", " << m.index << ")";
}

TEST(GoldenMinimal, FileEntriesFieldByField) {
    GoldenLoad g("minimal.pkg");
    ASSERT_TRUE(g.loaded);
    ASSERT_EQ(g_package.entryCount, 2u);
    FileEntry* readme = g_package.firstEntry;
    FileEntry* tool = NextEntry(readme);
    // EntryAt(variant, index) must return the same record that NextEntry reaches.
    ASSERT_EQ(EntryAt(0, 1), tool);

    // Neither version block nor file times: strings at 44.
    EXPECT_EQ(EntryRecordSize(readme), 93);
    // readme's record size 93 is 44 fixed bytes plus "readme.txt" (11 with its terminator),
    // "Golden Product;Docs" (20), "Read me.lnk" (12) and six empty strings (6).
    EXPECT_EQ(EntryKindStatus(readme), kKindFile);
    EXPECT_EQ(EntryIconIndex(readme), 3);
    EXPECT_EQ(EntryArchiveOffset(readme), 248u);  // stored after the tool's member
    EXPECT_EQ(EntryStoredSize(readme), 151u);
    EXPECT_EQ(EntryFileSize(readme), 201u);
    EXPECT_EQ(EntryFileSum(readme), 0x8AC2E436u);
    EXPECT_EQ(EntryFlags(readme), uint32_t{kOnlyIfAbsent | kOsWindows2000 | kOsWindowsXp});
    // 0x2 sets the menu shortcut to open maximized; kSetReadOnly is added to it.
    EXPECT_EQ(EntryMoreFlags(readme), 0x2u | kSetReadOnly);  // menu shortcut maximized
    EXPECT_EQ(EntryFolderKind(readme), uint32_t{kInstallFolderKeep});
    EXPECT_EQ(EntryDataVariant(readme), 0);
    EXPECT_EQ(EntryDataIndex(readme), 0);
    EXPECT_EQ(EntryRunStage(readme), 0u);
    EXPECT_EQ(EntryVersionBlock(readme), nullptr);
    EXPECT_EQ(EntryFileTimes(readme), nullptr);
    EXPECT_EQ(StringsAt(readme), 44);

    // Both blocks: version at 44, times at 64, strings at 88.
    EXPECT_EQ(EntryRecordSize(tool), 137);
    EXPECT_EQ(EntryIconIndex(tool), 0);
    EXPECT_EQ(EntryArchiveOffset(tool), 0u);
    EXPECT_EQ(EntryStoredSize(tool), 248u);
    EXPECT_EQ(EntryFileSize(tool), 1024u);
    EXPECT_EQ(EntryFileSum(tool), 0xD76E7901u);
    EXPECT_EQ(EntryFlags(tool), uint32_t{kCompareVersion | kCompareLanguage | kHasFileTimes |
                                         kOsAll | (1u << kRunStageShift) | kWaitForExit});
    EXPECT_EQ(EntryRunStage(tool), 1u);
    EXPECT_EQ(EntryMoreFlags(tool), 0x4u);  // desktop shortcut minimized
    EXPECT_EQ(EntryDataIndex(tool), 1);
    // ASSERT, because the reads that follow take the version block to be at +44.
    ASSERT_EQ(EntryVersionBlock(tool), tool + 44);
    EXPECT_EQ(Le32(tool + 44), 0x00010002u);  // file version, most significant half
    EXPECT_EQ(Le32(tool + 48), 0x00030004u);  // least significant half
    EXPECT_EQ(Le32(tool + 60), 0x0409u);      // language, after 8 reserved bytes
    ASSERT_EQ(EntryFileTimes(tool), tool + 64);
    // All three 8-byte times, at 64, 72 and 80, equal the same moment.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(Le64(tool + 64 + 8 * t), kFixedFileTime) << "time " << t;
    EXPECT_EQ(StringsAt(tool), 88);

    // All nine string slots of each entry, in index order; an empty slot must still be an empty
    // string.
    const char* expected[2][9] = {
        {"readme.txt", "Golden Product;Docs", "Read me.lnk", "", "", "", "", "", ""},
        {"bin\\tool.exe", "", "", "", "", "Tool.lnk", "-x", "bin\\tool.exe", "/quiet"},
    };
    for (int n = 0; n < 9; ++n) {
        EXPECT_STREQ(EntryString(readme, n), expected[0][n]) << "readme string " << n;
        EXPECT_STREQ(EntryString(tool, n), expected[1][n]) << "tool string " << n;
    }
    // The record ends right after its last string.
    EXPECT_EQ(EntryString(tool, 8) + strlen(EntryString(tool, 8)) + 1,
              reinterpret_cast<char*>(tool) + 137);
}

// Each member must decode to the checked-in file, with the count and sum the entry records.
TEST(GoldenMinimal, MembersDecodeToTheOriginalFiles) {
    GoldenLoad g("minimal.pkg");
    ASSERT_TRUE(g.loaded);
    const struct {
        FileEntry* entry;
        const char* file;
    } cases[] = {{g_package.firstEntry, "readme.txt"},
                 {NextEntry(g_package.firstEntry), "bin/tool.exe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Decompressed d = DecompressMember(c.entry);
        EXPECT_EQ(d.result, kEntryOk);
        EXPECT_EQ(d.count, EntryFileSize(c.entry));
        EXPECT_EQ(d.sum, EntryFileSum(c.entry));
        EXPECT_TRUE(d.bytes == GoldenFile(c.file));
    }
}

// ==== Two variants, every record in a compression frame ====

TEST(GoldenCompressed, BothVariantsLoadFromTheirFrames) {
    GoldenLoad g("compressed.pkg");
    ASSERT_TRUE(g.loaded);
    const Walked w = Walk(g.file);
    // Five chunks before the end record, and each one has flag 1, a compression frame.
    ASSERT_EQ(w.chunks.size(), 5u);
    for (const WalkedChunk& c : w.chunks) EXPECT_EQ(c.flags, 1) << std::hex << c.id;
    EXPECT_TRUE(g_package.complete);
    EXPECT_EQ(g_package.variantCount, 2);
    EXPECT_EQ(g_archive.archiveBase, w.lengthOffset);
    EXPECT_EQ(g_archive.archiveBytesInFile, w.archive.size());
    EXPECT_STREQ(g_package.variants[0].folder, "C:\\Golden\\EN");
    EXPECT_STREQ(g_package.variants[1].folder, "C:\\Golden\\DE");

    const SetupConfig& c = g_package.config;
    EXPECT_EQ(ConfigFlags(c), uint32_t{kFullScreen | kMaximized | kUnattended});
    EXPECT_TRUE(g_runState.silent);  // unattended, no /V
    EXPECT_EQ(ConfigI32(c, config_layout::clientWidth), 640);
    EXPECT_EQ(ConfigI32(c, config_layout::barControlCount), 0);
    EXPECT_EQ(ConfigU32(c, config_layout::barControlsOffset), 0u);
    EXPECT_EQ(ConfigU32(c, config_layout::installedKeyRoot), 0u);
    EXPECT_EQ(ConfigString(c, config_layout::installedKeyOffset), nullptr);
    EXPECT_STREQ(ConfigString(c, config_layout::downloadUrlOffset), "http://example.com/parts/");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ConfigExtensionKey(c)[i], i + 1);
    // Of the 13 page types, only type 10 has a page record here.
    for (uint32_t type = 0; type < 13; ++type)
        EXPECT_EQ(ConfigPage(c, type) != nullptr, type == 10) << type;
    const uint8_t* page = ConfigPage(c, 10);
    ASSERT_NE(page, nullptr);
    // This page has no header controls, so its count is 0 and its list offset is 0.
    EXPECT_EQ(Le32(page + 0), 0x820u);
    EXPECT_EQ(Le32(page + 4), 0x00030201u);   // page colour
    EXPECT_EQ(Le32(page + 12), 0x00060504u);  // box colour
    EXPECT_EQ(Le32(page + 28), 50u);          // header height
    ASSERT_EQ(Le16(page + 44), 1u);
    EXPECT_EQ(Le16(page + 46), 0u);
    EXPECT_EQ(Le32(page + 52), 0u);  // no header controls: offset 0
    EXPECT_EQ(Controls(page + Le32(page + 48), 1),
              (std::vector<Control>{{5, 1021, 0x50000009, 0, 0, 20, 30, 300, 48}}));

    const struct {
        int variant;
        const char* name;
        const char* folder;
        const char* title;
    } variants[] = {{0, "English", "C:\\Golden\\EN", "Golden Setup"},
                    {1, "Deutsch", "C:\\Golden\\DE", "Golden Installation"}};
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // SelectVariant switches currentTexts and the message lookups to the chosen variant's
        // texts.
        SelectVariant(v.variant);
        const uint8_t* texts = g_package.currentTexts;
        EXPECT_EQ(VariantFlags(texts), kCountFullSizes);
        EXPECT_EQ(VariantFolderRegRoot(texts), 3u);
        EXPECT_EQ(VariantString(texts, variant_layout::folderRegKey), nullptr);
        EXPECT_STREQ(VariantString(texts, variant_layout::variantName), v.name);
        EXPECT_STREQ(VariantString(texts, variant_layout::defaultFolder), v.folder);
        EXPECT_EQ(VariantPageSequence(texts)[0], kPageVersionChoice);
        EXPECT_EQ(Message(7, 0), v.title);
        EXPECT_EQ(Message(7, 1), "Pick a folder");
        EXPECT_EQ(Message(10, 1), "Choose one.");
        EXPECT_EQ(Message(8, 0), "");
        // Both variants report two entries.
        EXPECT_EQ(g_package.entryCount, 2u);
    }
}

TEST(GoldenCompressed, EntriesWithOneBlockSharedDataAndACustomFolder) {
    GoldenLoad g("compressed.pkg");
    ASSERT_TRUE(g.loaded);
    // Entries are addressed as (variant, index); the second variant's two entries are custom and
    // logOnly.
    FileEntry* shared = EntryAt(0, 0);
    FileEntry* component = EntryAt(0, 1);
    FileEntry* custom = EntryAt(1, 0);
    FileEntry* logOnly = EntryAt(1, 1);
    ASSERT_TRUE(shared && component && custom && logOnly);

    // File times only: times at 44, strings at 68, in the order creation,
    // last access, last write.
    EXPECT_EQ(EntryFolderKind(shared), uint32_t{kInstallFolderFlat});
    EXPECT_EQ(EntryVersionBlock(shared), nullptr);
    ASSERT_EQ(EntryFileTimes(shared), shared + 44);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(Le64(shared + 44 + 8 * t), kFixedFileTime + 10000000ull * t) << t;
    // 44 fixed bytes plus the 24-byte times block puts the strings at 68.
    EXPECT_EQ(StringsAt(shared), 68);
    EXPECT_STREQ(EntryString(shared, 0), "data\\shared.dat");

    // Version block only: strings at 64.
    EXPECT_EQ(EntryFlags(component), uint32_t{kCompareVersion | kSelfRegister | kOsWindows95});
    EXPECT_EQ(EntryMoreFlags(component), uint32_t{kTypeLibrary});
    EXPECT_EQ(EntryFolderKind(component), uint32_t{kSharedSystemFolder});
    ASSERT_EQ(EntryVersionBlock(component), component + 44);
    EXPECT_EQ(Le32(component + 44), 0x00050006u);
    EXPECT_EQ(Le32(component + 48), 0x00070008u);
    EXPECT_EQ(Le32(component + 60), 0x0407u);
    EXPECT_EQ(EntryFileTimes(component), nullptr);
    // 44 plus the 20-byte version block puts the strings at 64.
    EXPECT_EQ(StringsAt(component), 64);
    EXPECT_STREQ(EntryString(component, kRunArguments), "reg");
    EXPECT_EQ(EntryArchiveOffset(component), 285u);

    // The second variant's entry names the first variant's copy of the data.
    EXPECT_EQ(EntryArchiveOffset(custom), EntryArchiveOffset(shared));
    EXPECT_EQ(EntryStoredSize(custom), EntryStoredSize(shared));
    EXPECT_EQ(EntryDataVariant(custom), 0);
    EXPECT_EQ(EntryDataIndex(custom), 0);
    EXPECT_EQ(EntryFolderKind(custom), uint32_t{kCustomFolderKind});
    EXPECT_EQ(StringsAt(custom), 44);
    EXPECT_STREQ(EntryString(custom, kCustomFolder), "#Windows#\\Golden");
    // The 17 is the 16 characters of "#Windows#\Golden" plus their terminator.
    EXPECT_EQ(EntryRecordSize(custom), 44 + 11 + 8 + 17);

    EXPECT_EQ(EntryFlags(logOnly), uint32_t{kLogOnly | kOsAll});
    // A log-only entry stores no member, which the inspector reports as "data: none in the
    // archive".
    EXPECT_EQ(EntryStoredSize(logOnly), 0u);
    EXPECT_EQ(EntryDataVariant(logOnly), 1);
    EXPECT_EQ(EntryDataIndex(logOnly), 1);
    EXPECT_STREQ(EntryString(logOnly, 0), "logs\\golden.log");

    // Byte i is (i × 7 + 3) cut to 8 bits; for example i = 40 gives 283, stored as 27.
    Bytes sharedContent(700);
    for (size_t i = 0; i < sharedContent.size(); ++i)
        sharedContent[i] = static_cast<uint8_t>(i * 7 + 3);
    // 40 copies of the 18-character "component library " make 720 bytes.
    Bytes componentContent;
    for (int i = 0; i < 40; ++i)
        for (char ch : std::string("component library ")) componentContent.push_back(ch);
    const struct {
        FileEntry* entry;
        const Bytes* content;
    } members[] = {
        {shared, &sharedContent}, {component, &componentContent}, {custom, &sharedContent}};
    // custom must decode to the same bytes as shared, since both name one member.
    for (const auto& m : members) {
        SCOPED_TRACE(EntryString(m.entry, 0));
        const Decompressed d = DecompressMember(m.entry);
        EXPECT_EQ(d.result, kEntryOk);
        EXPECT_EQ(d.count, EntryFileSize(m.entry));
        EXPECT_EQ(d.sum, EntryFileSum(m.entry));
        EXPECT_TRUE(d.bytes == *m.content);
    }
}

// ==== The cut package ====

TEST(GoldenCut, AFileShorterThanItsEndRecordAnnouncesIsIncomplete) {
    GoldenLoad g("cut.pkg");
    // The load fails and the package stays marked incomplete.
    EXPECT_FALSE(g.loaded);
    EXPECT_FALSE(g_package.complete);
    // Everything before the archive was read; only the archive is short.
    EXPECT_EQ(g_archive.archiveBytesInFile, 399u);
    // The file is 7 bytes shorter than the end record announces: 3780 bytes against 3787.
    EXPECT_EQ(g.file.size(), g_archive.archiveBase + 4 + 399 - 7);
    EXPECT_EQ(g_runState.currentVariant, 0);  // (7, 31) came from the selected variant
}

// ==== kestrel-pack inspect on each golden package ====

struct InspectCase {
    const char* file;
    int result;
    std::vector<const char*> expected;
};
// gtest prints a case by its file name only.
void PrintTo(const InspectCase& c, std::ostream* os) { *os << c.file; }

class GoldenInspect : public ::testing::TestWithParam<InspectCase> {};

// Each expected line only has to appear somewhere in the output, not in full order. The return
// value is 0 for the complete packages and 1 for cut.pkg.
TEST_P(GoldenInspect, NamesTheValuesTheGeneratorWrote) {
    std::ostringstream out;
    EXPECT_EQ(kpack::InspectPackage((GoldenDir() / GetParam().file).string(), out),
              GetParam().result);
    const std::string text = out.str();
    for (const char* expected : GetParam().expected)
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\n"
                                                          << text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, GoldenInspect,
    ::testing::Values(
        InspectCase{
            "minimal.pkg",
            0,
            {"marker at offset 1020",
             "flags: remove-other-variants gradient restart-prompt-when-unattended\n",
             "gradient: #123456 to #ABCDEF",
             "client size: 500 x 360",
             "button bar flags: etched-line\n",
             "font: \"Verdana\" height -12 weight 700 italic charset 0",
             "button bar: height 46, colour #E0E8F0, 3 controls",
             "push-button id 1 at (324,13)-(404,36) style 0x50010001",
             "installed-key check: HKLM\\Software\\Golden Product",
             "required file: \"#InstallDir#\\\\base.dat\"",
             "download URL: none",
             "welcome at",
             "progress at",
             "end at",
             "header #FFFFFF, header text #000080",
             "progress-bar id 1009 at (20,40)-(430,58) style 0x50000001",
             "flags: folder-editable remember-folder-in-registry register-uninstall "
             "documentation-button\n",
             "wizard flags: skip-end-page-on-success title-in-caption\n",
             "folder registry: HKCU key \"Software\\\\Golden\" value \"Folder\"",
             "folder INI: file \"golden.ini\" section \"Setup\" key \"Folder\"",
             "pages: welcome progress end\n",
             "messages 5 (progress): absent",
             "7.31 \"This file contains invalid data.\"",
             "8.6 \"&Restart\"",
             "messages 9 (9): 0 texts",
             "[0] \"readme.txt\"",
             "record 93 bytes",
             "os: 2000 xp\n",
             "more flags: read-only, menu show maximized, desktop show normal",
             "size 201, sum 0x8AC2E436, archive offset 248, stored 151",
             "menu folders: \"Golden Product;Docs\"",
             "menu icon index 3",
             "[1] \"bin\\\\tool.exe\"",
             "record 137 bytes",
             "flags: compare-version compare-language file-times wait-for-exit\n",
             "run: after-install",
             "size 1024, sum 0xD76E7901, archive offset 0, stored 248",
             "version 1.2.3.4, language 0x0409",
             "times: created 2004-06-15 12:00:00 UTC, accessed 2004-06-15 12:00:00 UTC, written "
             "2004-06-15 12:00:00 UTC",
             "desktop arguments: \"-x\"",
             "run arguments: \"/quiet\"",
             "archive length 399",
             "archive check: 2 stored members decoded, 0 entries with bad data",
             "0x144A package digest",
             "digest: matches\n",
             "verdict: complete (file 3787 bytes, needs 3787)"}},
        InspectCase{
            "compressed.pkg",
            0,
            {"0x1435 configuration, flags 0x1, stored 140, decoded 292",
             "flags: full-screen maximized unattended",
             "download URL: \"http://example.com/parts/\"",
             "extension key: 01 02 03 04 05 06 07 08 09 0A",
             "version at",
             "1 controls, 0 header controls, header height 50",
             "radio-button id 1021 at (20,30)-(300,48)",
             "variant 0",
             "variant 1",
             "name: \"Deutsch\"",
             "7.0 \"Golden Installation\"",
             "[0] \"data\\\\shared.dat\"",
             "folder install-flat",
             "times: created 2004-06-15 12:00:00 UTC, accessed 2004-06-15 12:00:01 UTC, written "
             "2004-06-15 12:00:02 UTC",
             "[1] \"comp.dll\"",
             "folder system-shared",
             "version 5.6.7.8, language 0x0407",
             "os: 95\n",
             "more flags: type-library",
             "data: shared with variant 0 entry 0",
             "custom folder: \"#Windows#\\\\Golden\"",
             "flags: log-only",
             "data: none in the archive",
             "archive check: 2 stored members decoded, 0 entries with bad data",
             "verdict: complete"}},
        InspectCase{"cut.pkg",
                    1,
                    {"\"readme.txt\": its data is cut off",
                     "cut.pkg is cut short; the installer refuses it (error 36)",
                     "verdict: INCOMPLETE (file 3780 bytes, needs 3787)"}}),
    [](const ::testing::TestParamInfo<InspectCase>& info) {
        // Each case is named by its file name up to the first dot, so "minimal.pkg" runs as
        // "minimal".
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// ==== kestrel-pack's build of the same product, record by record ====

// A string at `offset` inside `record`, "(absent)" for 0.
std::string StringAt(const Bytes& record, uint32_t offset) {
    // Offset 0 gives "(absent)" and an offset past the record gives "(outside)". Either way the
    // comparison shows a readable value instead of reading out of range.
    if (offset == 0) return "(absent)";
    EXPECT_LT(offset, record.size());
    if (offset >= record.size()) return "(outside)";
    const char* s = reinterpret_cast<const char*>(&record[offset]);
    // strnlen stops at the record's end, so a string missing its terminator is cut off there.
    return std::string(s, strnlen(s, record.size() - offset));
}

// Compares the fixed parts of two records byte by byte, except the offset
// fields (`offsets`, u32 each): where a writer puts sub-records and strings
// is its own choice; what the offsets lead to is compared by the caller.
void ExpectSameFixedPart(const Bytes& golden, const Bytes& packed, size_t fixedSize,
                         const std::vector<uint32_t>& offsets, const char* what) {
    // ASSERT, because the byte loop below reads fixedSize bytes from both records.
    ASSERT_GE(golden.size(), fixedSize) << what;
    ASSERT_GE(packed.size(), fixedSize) << what;
    for (size_t i = 0; i < fixedSize; ++i) {
        bool isOffset = false;
        // A byte is skipped when it falls in [o, o + 4) for any listed offset field; o = 96 skips
        // bytes 96 to 99.
        for (uint32_t o : offsets) isOffset |= i >= o && i < o + 4;
        if (!isOffset)
            EXPECT_EQ(int(golden[i]), int(packed[i])) << what << ": byte " << i << " differs";
    }
}

// Section offsets sit at 86 + 4 × section in the variant record. A section begins with a u16
// count, and that many NUL-terminated texts follow.
std::vector<std::string> Section(const Bytes& record, uint32_t section, bool* present) {
    const uint32_t at = Le32(&record[86 + 4 * section]);
    *present = at != 0;
    std::vector<std::string> texts;
    if (!at) return texts;
    const uint32_t count = Le16(&record[at]);
    uint32_t p = at + 2;
    // Reading stops at the record's end, and the count check below then reports the section as
    // short.
    for (uint32_t i = 0; i < count && p < record.size(); ++i) {
        texts.push_back(StringAt(record, p));
        // Each text takes its length plus one terminator byte.
        p += static_cast<uint32_t>(texts.back().size()) + 1;
    }
    EXPECT_EQ(texts.size(), count) << "section " << section << " runs past its record";
    return texts;
}

// The configuration: every fixed field alike; strings, the button bar and
// each page compared through their offsets.
void CompareConfig(const Bytes& g, const Bytes& k) {
    // The offset fields are 96 (button-bar controls), 104, 108 and 112 (strings), and 13 page
    // offsets at 126 + 4 × t. The fixed part therefore ends at 126 + 52 = 178.
    std::vector<uint32_t> offsets = {96, 104, 108, 112};
    for (uint32_t t = 0; t < 13; ++t) offsets.push_back(126 + 4 * t);
    ExpectSameFixedPart(g, k, 178, offsets, "configuration");
    for (uint32_t field : {104u, 108u, 112u})
        EXPECT_EQ(StringAt(g, Le32(&g[field])), StringAt(k, Le32(&k[field])))
            << "configuration string at " << field;
    // The control count is read from the golden record at 92; the fixed-part check above has
    // already shown the packed count is equal.
    const uint32_t bar = Le32(&g[92]);
    ASSERT_LE(Le32(&k[96]) + 32 * bar, k.size());
    EXPECT_EQ(Controls(&g[Le32(&g[96])], bar), Controls(&k[Le32(&k[96])], bar)) << "button bar";
    for (uint32_t type = 0; type < 13; ++type) {
        SCOPED_TRACE("page type " + std::to_string(type));
        const uint32_t gp = Le32(&g[126 + 4 * type]), kp = Le32(&k[126 + 4 * type]);
        // A page must be present in both records or in neither.
        ASSERT_EQ(gp == 0, kp == 0);
        if (!gp) continue;
        ASSERT_LE(kp + 56, k.size());
        // Each 56-byte page is copied out, so the fixed-part check can work in page-relative
        // positions.
        const Bytes gPage(g.begin() + gp, g.begin() + gp + 56),
            kPage(k.begin() + kp, k.begin() + kp + 56);
        ExpectSameFixedPart(gPage, kPage, 56, {48, 52}, "page record");
        for (uint32_t list : {48u, 52u}) {
            // The list at 48 takes its count from 44, and the list at 52 from 46.
            const uint32_t count = Le16(&g[gp + (list == 48 ? 44 : 46)]);
            const uint32_t gAt = Le32(&g[gp + list]), kAt = Le32(&k[kp + list]);
            ASSERT_EQ(gAt == 0, kAt == 0);
            if (!count) continue;
            // Control-list offsets count from the page, so the bound is checked from kp.
            ASSERT_LE(kp + kAt + 32 * count, k.size());
            EXPECT_EQ(Controls(&g[gp + gAt], count), Controls(&k[kp + kAt], count))
                << "controls at " << list;
        }
    }
}

// The variant texts: every fixed field alike, the eight strings alike, and
// every text the golden record has at the same (section, index). Where the
// golden record has no text, kestrel-pack may add its default one: that is
// its choice as an authoring tool (the manifest gives only the texts it
// changes), and each such text must be exactly the default.
void CompareVariant(const Bytes& g, const Bytes& k) {
    // Eight string-offset fields, then 13 section offsets at 86 + 4 × s. The fixed part therefore
    // ends at 86 + 52 = 138.
    std::vector<uint32_t> offsets = {12, 24, 32, 44, 48, 56, 60, 64};
    const std::vector<uint32_t> strings = offsets;
    for (uint32_t s = 0; s < 13; ++s) offsets.push_back(86 + 4 * s);
    ExpectSameFixedPart(g, k, 138, offsets, "variant texts");
    for (uint32_t field : strings)
        EXPECT_EQ(StringAt(g, Le32(&g[field])), StringAt(k, Le32(&k[field])))
            << "variant string at " << field;
    // The defaults kestrel-pack would add for this product name and version; an extra text must
    // match the one at the same section and index.
    const kpack::MessageSections defaults = kpack::DefaultTexts("Golden Product", "1.0");
    for (uint32_t s = 0; s < 13; ++s) {
        bool gPresent, kPresent;
        const std::vector<std::string> gTexts = Section(g, s, &gPresent),
                                       kTexts = Section(k, s, &kPresent);
        // An absent section and one with count 0 both read as "no texts"; only
        // texts are compared.
        ASSERT_GE(kTexts.size(), gTexts.size()) << "section " << s;
        for (size_t i = 0; i < kTexts.size(); ++i) {
            if (i < gTexts.size())
                EXPECT_EQ(kTexts[i], gTexts[i]) << "message (" << s << ", " << i << ")";
            else
                EXPECT_TRUE(i < defaults[s].size() && kTexts[i] == defaults[s][i])
                    << "message (" << s << ", " << i
                    << ") is neither golden nor a default text: " << kTexts[i];
        }
    }
}

// The file lists: every entry alike byte for byte, except archiveOffset and
// storedSize. The order of the members in the archive, and the method and
// level each is compressed with, are the writer's choice; what the entry's
// member decodes to is compared instead.
void CompareFileList(const Bytes& g, const Bytes& k, const Walked& gw, const Walked& kw) {
    // The file list is a u32 entry count followed by entry records, each starting with a u16
    // recordSize. ASSERT, because the walk below takes both lists to have the same shape.
    ASSERT_EQ(Le32(&g[0]), Le32(&k[0])) << "entry count";
    ASSERT_EQ(g.size(), k.size()) << "file list size";
    const std::vector<Bytes> contents = {GoldenFile("readme.txt"), GoldenFile("bin/tool.exe")};
    size_t at = 4;
    for (uint32_t i = 0; i < Le32(&g[0]); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const uint32_t size = Le16(&g[at]);
        ASSERT_EQ(Le16(&k[at]), size) << "recordSize";
        ASSERT_LE(at + size, g.size());
        // Bytes 6 to 13 are skipped: archiveOffset at 6 and storedSize at 10.
        for (uint32_t b = 0; b < size; ++b)
            if (b < 6 || b >= 14)
                EXPECT_EQ(int(g[at + b]), int(k[at + b])) << "entry byte " << b << " differs";
        // fileSize at 18 tells each member how many bytes to decode to.
        const uint32_t fileSize = Le32(&g[at + 18]);
        // Each side's member is decoded from its own package's archive; both must yield the source
        // file.
        const Bytes gContent = gw.Member(Le32(&g[at + 6]), Le32(&g[at + 10]), fileSize);
        const Bytes kContent = kw.Member(Le32(&k[at + 6]), Le32(&k[at + 10]), fileSize);
        EXPECT_TRUE(gContent == contents[i]);
        EXPECT_TRUE(kContent == contents[i]);
        at += size;
    }
    // The entries must fill the list record exactly.
    EXPECT_EQ(at, g.size());
}

TEST(GoldenVersusPack, KestrelPackWritesTheSameRecordsAsTheMinimalPackage) {
    // The manifest and its files, copied so that the tool's modification time
    // can be set to the one the golden entry stores.
    const fs::path folder = fixture::TempFileName("golden-manifest");
    fs::create_directories(folder / "files" / "bin");
    fs::copy_file(GoldenDir() / "minimal.toml", folder / "minimal.toml");
    fs::copy_file(GoldenDir() / "files" / "readme.txt", folder / "files" / "readme.txt");
    fs::copy_file(GoldenDir() / "files" / "bin" / "tool.exe",
                  folder / "files" / "bin" / "tool.exe");
    // Access and modification times are both set to kFixedUnixTime, so the packed entry stores the
    // same time as the golden one.
    const struct timespec times[2] = {{kFixedUnixTime, 0}, {kFixedUnixTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / "files" / "bin" / "tool.exe").c_str(), times, 0), 0);
    const Bytes packed = kpack::PackageFileBytes(
        kpack::BuildPackage(kpack::ReadManifestFile((folder / "minimal.toml").string())));
    fs::remove_all(folder);

    const Bytes golden = Golden("minimal.pkg");
    const Walked gw = Walk(golden), kw = Walk(packed);
    EXPECT_EQ(kw.marker, gw.marker);
    // Every byte before the marker must be zero.
    EXPECT_TRUE(
        std::all_of(packed.begin(), packed.begin() + kw.marker, [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(kw.chunks.size(), gw.chunks.size());
    for (size_t i = 0; i < gw.chunks.size(); ++i) {
        const WalkedChunk &g = gw.chunks[i], &k = kw.chunks[i];
        SCOPED_TRACE("chunk " + std::to_string(i));
        // ASSERT: the switch below compares records by id, so the chunks must appear in the same
        // order.
        ASSERT_EQ(k.id, g.id);
        EXPECT_EQ(k.flags, g.flags);  // both plain: the manifest asks for no chunk compression
        switch (g.id) {
        case 0x1435: CompareConfig(g.record, k.record); break;
        case 0x143E: CompareVariant(g.record, k.record); break;
        case 0x143A: CompareFileList(g.record, k.record, gw, kw); break;
        // Each digest covers its own package's bytes: the same one-file table.
        case 0x144A: EXPECT_EQ(k.record.size(), g.record.size()); break;
        // Any other chunk must match byte for byte.
        default: EXPECT_TRUE(g.record == k.record); break;
        }
    }
    EXPECT_EQ(kw.endFlags, gw.endFlags);
    // The end record body is only the 4-byte archive length.
    EXPECT_EQ(kw.endSize, 4u);
    // The archive runs to the end of the packed file, and its length field equals the bytes the
    // walk found, so nothing was cut off.
    EXPECT_EQ(kw.lengthOffset + 4 + kw.archive.size(), packed.size());
    EXPECT_EQ(kw.archive.size(), Le32(&packed[kw.lengthOffset]));
}

}  // namespace
