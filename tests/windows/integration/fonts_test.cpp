// Fonts: the full name read from the file (and nothing read from a damaged
// one), the font table of the session, and the registry's fonts list.
#include <shlobj.h>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/run_installation.h"
#include "system/fonts.h"
#include "tests/windows/integration/integration_fixture.h"

using namespace integrationtest;
using enginetest::Bytes;
using enginetest::ReadBytes;

namespace {

const char kDejaVu[] = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

struct NameRecord {
    uint16_t platform;
    uint16_t nameId;
    std::string text;
};

void Big16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
void Big32(Bytes& b, size_t at, uint32_t v) {
    Big16(b, at, v >> 16);
    Big16(b, at + 2, v & 0xFFFF);
}

// The parts of a TrueType file that name it: an offset table of `tables`
// records whose record `nameAt` is the 'name' table, and that table.
Bytes NameOnlyFont(const std::vector<NameRecord>& records, uint32_t tables = 3,
                   uint32_t nameAt = 1) {
    const size_t table = 12 + 16 * tables;
    const size_t storage = 6 + 12 * records.size();
    Bytes b(table + storage, 0);
    Big32(b, 0, 0x00010000);
    Big16(b, 4, tables);
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t r = 12 + 16 * i;
        Big32(b, r, i == nameAt ? 0x6E616D65 : 0x676C7966);  // 'name' or 'glyf'
        Big32(b, r + 8, i == nameAt ? static_cast<uint32_t>(table) : 0);
    }
    Big16(b, table + 2, static_cast<uint32_t>(records.size()));
    Big16(b, table + 4, static_cast<uint32_t>(storage));
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t r = table + 6 + 12 * i;
        Big16(b, r, records[i].platform);
        Big16(b, r + 6, records[i].nameId);
        Big16(b, r + 8, static_cast<uint32_t>(records[i].text.size()));
        Big16(b, r + 10, static_cast<uint32_t>(b.size() - table - storage));
        b.insert(b.end(), records[i].text.begin(), records[i].text.end());
    }
    return b;
}

std::string NameOf(const std::string& path) {
    char name[kFontNameCapacity + 8];
    memset(name, 'x', sizeof name);
    ReadFontName(path.c_str(), name);
    EXPECT_EQ(name[kFontNameCapacity], 'x') << "the name ran past its buffer";
    return std::string(name, strnlen(name, kFontNameCapacity));
}

// The offset and length of the font's name table.
std::pair<size_t, size_t> NameTable(const Bytes& data) {
    auto be16 = [&](size_t at) { return static_cast<uint32_t>(data[at] << 8 | data[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    for (uint32_t i = 0; i < be16(4); ++i) {
        const size_t r = 12 + 16 * i;
        if (memcmp(&data[r], "name", 4) == 0) return {be32(r + 8), be32(r + 12)};
    }
    return {0, 0};
}

// A real font that the session does not know yet: the system's own copy of
// the same font would make the font table refuse this one as a duplicate. Its
// names say "Kestre" where they said "DejaVu" (8-bit and UTF-16 records).
Bytes TestFont() {
    Bytes data = ReadBytes(kDejaVu);
    const auto [table, length] = NameTable(data);
    const std::string from = "DejaVu", to = "Kestre";
    for (size_t at = table; at + 2 * from.size() <= table + length; ++at) {
        if (memcmp(&data[at], from.data(), from.size()) == 0)
            memcpy(&data[at], to.data(), to.size());
        bool wide = true;
        for (size_t i = 0; i < from.size() && wide; ++i)
            wide = data[at + 2 * i] == 0 && data[at + 2 * i + 1] == from[i];
        if (wide)
            for (size_t i = 0; i < to.size(); ++i) data[at + 2 * i + 1] = to[i];
    }
    return data;
}

// Where `data` holds a name record of platform 1 with name id 4, that id is
// changed to one no reader looks for.
void HideMacintoshFullName(Bytes& data) {
    auto be16 = [&](size_t at) { return static_cast<uint32_t>(data[at] << 8 | data[at + 1]); };
    const uint32_t tables = be16(4);
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t r = 12 + 16 * i;
        if (memcmp(&data[r], "name", 4) != 0) continue;
        const size_t table = static_cast<size_t>(be16(r + 8)) << 16 | be16(r + 10);
        for (uint32_t n = 0; n < be16(table + 2); ++n) {
            const size_t record = table + 6 + 12 * n;
            if (be16(record) == 1 && be16(record + 6) == 4) Big16(data, record + 6, 0x100);
        }
    }
}

class FontTest : public enginetest::EngineTest {
  protected:
    std::string Write(const std::string& name, const Bytes& data) {
        CreateDirectoryA(folder_.c_str(), nullptr);
        fixture::WriteFile(folder_ + name, data);
        return folder_ + name;
    }
};

TEST_F(FontTest, TheLastMacintoshFullNameIsReadAndNothingFromADamagedFile) {
    const std::string long519(519, 'L'), long520(520, 'M');
    Bytes cut = NameOnlyFont({{1, 4, "Kestrel Cut"}});
    cut.resize(cut.size() - 4);
    Bytes farStrings = NameOnlyFont({{1, 4, "Far Away"}});
    Big16(farStrings, 12 + 16 * 3 + 4, 0xFFFF);  // string storage beyond the file
    Bytes farTable = NameOnlyFont({{1, 4, "Far Away"}});
    Big32(farTable, 12 + 16 + 8, 0xFFFFFFF0);  // the name table beyond 4 GB
    Bytes manyRecords = NameOnlyFont({{1, 4, "Kestrel"}});
    Big16(manyRecords, 12 + 16 * 3 + 2, 0xFFFF);  // more records than the file holds
    const struct {
        const char* what;
        Bytes data;
        std::string name;
    } cases[] = {
        {"one full name", NameOnlyFont({{1, 4, "Kestrel Sans"}}), "Kestrel Sans"},
        {"the last of two", NameOnlyFont({{1, 4, "First"}, {3, 4, "W"}, {1, 4, "Second"}}),
         "Second"},
        {"only a Windows full name", NameOnlyFont({{3, 4, "Windows Only"}}), ""},
        {"only a Macintosh family name", NameOnlyFont({{1, 1, "Family"}}), ""},
        {"519 bytes fit", NameOnlyFont({{1, 4, long519}}), long519},
        {"520 bytes are passed over", NameOnlyFont({{1, 4, "Fits"}, {1, 4, long520}}), "Fits"},
        {"the name table as the 41st table", NameOnlyFont({{1, 4, "Late"}}, 41, 40), ""},
        {"the name table as the 40th table", NameOnlyFont({{1, 4, "In Time"}}, 41, 39), "In Time"},
        {"no tables", NameOnlyFont({{1, 4, "None"}}, 0, 0), ""},
        {"cut in the name", cut, ""},
        {"strings beyond the end", farStrings, ""},
        {"the name table beyond the end", farTable, ""},
        {"more records than bytes", manyRecords, ""},
        {"an empty file", Bytes{}, ""},
        {"a text file", Bytes{'h', 'e', 'l', 'l', 'o'}, ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NameOf(Write("font" + std::to_string(i++) + ".ttf", c.data)), c.name);
    }
    EXPECT_EQ(NameOf(folder_ + "missing.ttf"), "");
    EXPECT_EQ(NameOf(kDejaVu), "DejaVu Sans");
}

// The font table answers whether a file is in it: only a font that was added
// can be removed.
bool InFontTable(const std::string& path) {
    if (!RemoveFontResourceA(path.c_str())) return false;
    AddFontResourceA(path.c_str());
    return true;
}

TEST_F(FontTest, AFontIsAddedAndListedUnderItsFullNameWithItsBareFileName) {
    for (bool nt : {true, false}) {
        SCOPED_TRACE(nt ? "NT family" : "9x family");
        ScratchMachine registry;
        const char* key = nt ? kNtFontsKey : k9xFontsKey;
        registry.CreateKey(key);
        g_runState.isNt = nt;
        const std::string font = Write("kestrel-font.ttf", TestFont());
        InstallFont(font.c_str());
        EXPECT_TRUE(InFontTable(font));
        using Values = std::vector<std::pair<std::string, std::string>>;
        EXPECT_EQ(registry.Values(key), (Values{{"Kestre Sans (TrueType)", "kestrel-font.ttf"}}));
        DWORD type = 0, size = 0;
        ASSERT_TRUE(registry.ValueInfo(key, "Kestre Sans (TrueType)", &type, &size));
        EXPECT_EQ(type, DWORD{REG_SZ});

        RemoveFont(font.c_str());
        EXPECT_FALSE(InFontTable(font));
        EXPECT_EQ(registry.Values(key), Values{});
        DeleteFileA(font.c_str());
    }
}

TEST_F(FontTest, AFontWithoutAMacintoshFullNameIsAddedButNotListed) {
    ScratchMachine registry;
    registry.CreateKey(kNtFontsKey);
    Bytes data = TestFont();
    HideMacintoshFullName(data);
    const std::string font = Write("nameless.ttf", data);
    InstallFont(font.c_str());
    EXPECT_TRUE(InFontTable(font));
    EXPECT_TRUE(registry.Values(kNtFontsKey).empty());
    RemoveFontResourceA(font.c_str());
}

TEST_F(FontTest, ADamagedFontChangesNothingAndAMissingListIsNotCreated) {
    ScratchMachine registry;
    registry.CreateKey(kNtFontsKey);
    Bytes data = TestFont();
    data.resize(2000);  // the name table lies far beyond
    const std::string font = Write("cut.ttf", data);
    InstallFont(font.c_str());
    EXPECT_TRUE(registry.Values(kNtFontsKey).empty());

    ScratchMachine bare;  // a system without a fonts list
    const std::string whole = Write("whole.ttf", TestFont());
    InstallFont(whole.c_str());
    EXPECT_FALSE(bare.HasKey(kNtFontsKey));
    RemoveFontResourceA(whole.c_str());
}

// The file loop installs a font into the fonts folder and lists it; a font
// already there is taken out of the font table before it is replaced.
TEST_F(FontTest, TheFileLoopInstallsAndReplacesFontsInTheFontsFolder) {
    model::ScratchFolder fonts;
    model::FakeShell shell({{CSIDL_FONTS, fonts.path}});
    ScratchMachine registry;
    registry.CreateKey(kNtFontsKey);
    const std::string installed = fonts.path + "\\kestrel-loop.ttf";
    fixture::WriteFile(installed, TestFont());
    AddFontResourceA(installed.c_str());  // the old version, in use by the session

    enginetest::Product product(folder_);
    kpack::FileEntryInput& e = product.Add("kestrel-loop.ttf", TestFont());
    e.folderKind = kFontsFolder;
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(0), kStatusUpdated);
    EXPECT_EQ(g_runState.restartState, 0) << "the old font was released before the replacement";
    EXPECT_TRUE(InFontTable(installed));
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(registry.Values(kNtFontsKey),
              (Values{{"Kestre Sans (TrueType)", "kestrel-loop.ttf"}}));
    RemoveFontResourceA(installed.c_str());
}

}  // namespace
