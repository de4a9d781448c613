// The change lists in kestrel-pack: manifest keys (and their errors with the
// place they were written), the scrambled chunks read back through the
// runtime's chunk reader and record views, and the inspector's view of them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/byte_order.h"
#include "package/change_list.h"
#include "package/change_list_records.h"
#include "package/chunk_ids.h"
#include "package/list_scramble.h"
#include "package/record_layout.h"
#include "tests/native/pack/package_reader.h"
#include "tests/native/pack/test_folder.h"
#include "tools/pack/inspector.h"
#include "tools/pack/pack.h"
#include "tools/pack/pack_error.h"

namespace {

using kpack::Bytes;

const std::string kHeader = "[product]\nname = \"Lists\"\n[[variant]]\n";

// The tests below index these entries by position: two INI entries, six registry values and three
// file edits, in this order. folder-registry and folder-ini are keys of the variant itself, not
// list tables.
const char kLists[] = R"toml(
folder-registry = { root = "HKCU", key = "Software\\Lists", value = "Folder", remember = true }
folder-ini = { file = "#Windows#\\lists.ini", section = "Setup", key = "Folder", remember = true }

[[variant.ini]]
file = "data\\settings.ini"
section = "Paths"
key = "Root"
value = "#InstallDir#"
keep-existing = true

[[variant.ini]]
file = "#Windows#\\other.ini"
section = "S"
key = "K"

[[variant.registry]]
root = "HKLM"
key = "Software\\Lists"
name = "Path"
value = "#InstallDir#"

[[variant.registry]]
root = "HKCR"
key = ".lst"
value = "Lists.Document"
keep-existing = true

[[variant.registry]]
root = "HKU"
key = "Software\\Lists"
name = "Count"
type = "number"
value = -1

[[variant.registry]]
root = "HKCU"
key = "Software\\Lists"
name = "Built"
type = "number"
value = "#Date#"

[[variant.registry]]
root = "HKCU"
key = "Software\\Lists\\Old"
name = "Stale"
type = "delete"

[[variant.registry]]
root = "HKCU"
key = "Software\\Lists\\Older"
type = "delete-key"

[[variant.file-edit]]
file = "data\\settings.ini"
text = "Root=#InstallDir#"
offset = 10

[[variant.file-edit]]
file = "readme.txt"
text = " (installed)"
after = "Lists\r\n"

[[variant.file-edit]]
file = "#Windows#\\log.txt"
text = "Lists installed"
append = true
new-line = true
)toml";

// Errors are placed as "kestrel.toml:line:column:" because that is the name given here; "/base" is
// only the folder passed to the parser.
kpack::Manifest Parse(const std::string& text) {
    return kpack::ParseManifest(text, "/base", "kestrel.toml");
}

// A manifest that parses returns "(no error)", so a missing error fails the prefix checks instead
// of the test. Exceptions other than PackError are not caught.
std::string ErrorOf(const std::string& text) {
    try {
        Parse(text);
    } catch (const kpack::PackError& error) { return error.what(); }
    return "(no error)";
}

TEST(ChangeListManifest, NamesBecomeTheRecordFields) {
    const kpack::Manifest m = Parse(kHeader + kLists);
    const kpack::VariantSpec& v = m.variants[0];
    // Only the two remember bits are compared, because other variant flags may also be set; the
    // inspector test below also shows folder-editable. Both bits come from remember = true on
    // folder-registry and folder-ini.
    EXPECT_EQ(v.record.variantFlags & (kRememberFolderInRegistry | kRememberFolderInIni),
              kRememberFolderInRegistry | kRememberFolderInIni);
    // Roots are numbered HKCR 0, HKCU 1, HKLM 2, HKU 3, as the registry rows below show, so the
    // folder-registry root HKCU stores 1.
    EXPECT_EQ(v.record.folderRegRoot, 1u);

    const auto& ini = v.lists.ini;
    ASSERT_EQ(ini.size(), 2u);
    EXPECT_EQ(ini[0].flags, kIniKeepExisting);
    EXPECT_EQ(ini[0].file, "data\\settings.ini");
    EXPECT_EQ(ini[0].value, "#InstallDir#");
    // The second INI table names neither keep-existing nor value, so both default: flags 0 and an
    // empty value.
    EXPECT_EQ(ini[1].flags, 0);
    EXPECT_EQ(ini[1].value, "");

    const auto& reg = v.lists.registry;
    ASSERT_EQ(reg.size(), 6u);
    // type = "number" becomes kRegDword but keeps its data as text ("-1", "#Date#"). "delete" and
    // "delete-key" both become kRegDelete and differ only in the value name, which is empty for
    // delete-key. A value with no name, as for HKCR, is stored as "".
    struct Expected {
        uint32_t root;
        uint8_t flags;
        const char* name;
        const char* data;
    } expected[] = {
        {2, 0, "Path", "#InstallDir#"}, {0, kRegKeepExisting, "", "Lists.Document"},
        {3, kRegDword, "Count", "-1"},  {1, kRegDword, "Built", "#Date#"},
        {1, kRegDelete, "Stale", ""},   {1, kRegDelete, "", ""},
    };
    // Streaming i into each check names the failing row, because every row is checked by the same
    // lines.
    for (size_t i = 0; i < reg.size(); ++i) {
        EXPECT_EQ(reg[i].root, expected[i].root) << i;
        EXPECT_EQ(reg[i].flags, expected[i].flags) << i;
        EXPECT_EQ(reg[i].valueName, expected[i].name) << i;
        EXPECT_EQ(reg[i].data, expected[i].data) << i;
    }

    const auto& edits = v.lists.fileEdits;
    ASSERT_EQ(edits.size(), 3u);
    // Each edit keeps exactly one way of placing its text. The offset edit has an empty pattern,
    // the "after" edit has offset kNoEditOffset and the text it follows, and the append edit
    // carries its mode only in flags.
    EXPECT_EQ(edits[0].offset, 10u);
    EXPECT_EQ(edits[0].pattern, "");
    EXPECT_EQ(edits[1].offset, kNoEditOffset);
    EXPECT_EQ(edits[1].pattern, "Lists\r\n");
    EXPECT_EQ(edits[2].flags, kEditAppend | kEditNewLine);
}

// Each row gives the start of the message: file, line and column of the bad key or value, or of
// the table header when something is missing. The row also gives a phrase that must appear in the
// message. For example, "kestrel.toml:5:8:" is the opening quote of "HKXX" on the second appended
// line.
TEST(ChangeListManifest, BadValuesNameTheirPlace) {
    struct Case {
        const char* manifest;
        const char* place;
        const char* says;
    } cases[] = {
        {"[[variant.registry]]\nkey = \"K\"\n",
         "kestrel.toml:4:1:", "'variant.registry.root' must be given"},
        {"[[variant.registry]]\nroot = \"HKXX\"\nkey = \"K\"\n",
         "kestrel.toml:5:8:", "unknown value \"HKXX\""},
        {"[[variant.registry]]\nroot = \"HKCU\"\n", "kestrel.toml:4:1:", "needs a 'key'"},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\ntype = \"delete\"\n",
         "kestrel.toml:4:1:", "use type = \"delete-key\""},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\nname = \"N\"\ntype = "
         "\"delete-key\"\n",
         "kestrel.toml:4:1:", "takes no 'name'"},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\nname = \"N\"\ntype = \"delete\"\n"
         "keep-existing = true\n",
         "kestrel.toml:4:1:", "cannot both delete and keep"},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\ntype = \"number\"\nvalue = "
         "4294967296\n",
         "kestrel.toml:8:9:", "must lie between -2147483648 and 4294967295"},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\nvalue = 5\n",
         "kestrel.toml:7:9:", "must be a string, not an integer"},
        {"[[variant.registry]]\nroot = \"HKCU\"\nkey = \"K\"\ntype = \"dword\"\n",
         "kestrel.toml:7:8:", "unknown value \"dword\""},
        {"[[variant.ini]]\nfile = \"a.ini\"\nkey = \"K\"\n",
         "kestrel.toml:4:1:", "'variant.ini.section' must be given"},
        {"[[variant.ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"K\"\nkeep = true\n",
         "kestrel.toml:8:1:", "unknown key 'variant.ini.keep'"},
        {"[[variant.file-edit]]\nfile = \"a.txt\"\ntext = \"t\"\n",
         "kestrel.toml:4:1:", "needs one of 'offset', 'after' and 'append'"},
        {"[[variant.file-edit]]\nfile = \"a.txt\"\ntext = \"t\"\noffset = 3\nappend = true\n",
         "kestrel.toml:4:1:", "takes only one of"},
        {"[[variant.file-edit]]\nfile = \"a.txt\"\ntext = \"t\"\noffset = 3\nnew-line = true\n",
         "kestrel.toml:4:1:", "'new-line' only with 'append'"},
        {"[[variant.file-edit]]\nfile = \"a.txt\"\nappend = true\n",
         "kestrel.toml:4:1:", "needs a non-empty 'text'"},
        {"[[variant.file-edit]]\nfile = \"a.txt\"\ntext = \"t\"\noffset = -1\n",
         "kestrel.toml:7:10:", "must lie between 0 and 4294967294"},
        {"flags = [\"remember-folder-in-registry\"]\n",
         "kestrel.toml:3:1:", "needs 'variant.folder-registry'"},
        {"flags = [\"remember-folder-in-ini\"]\n",
         "kestrel.toml:3:1:", "needs 'variant.folder-ini'"},
        {"ini = 3\n", "kestrel.toml:4:7:", "must be a list of tables ([[variant.ini]])"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(kHeader + c.manifest);
        // rfind(place, 0) can match only at position 0, so this is a starts-with check.
        EXPECT_EQ(error.rfind(c.place, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Errors must fit on one line with no line breaks inside.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
    // The after pattern is 16385 bytes, one more than the 16384-byte limit the message names.
    const std::string tooLong = kHeader +
                                "[[variant.file-edit]]\nfile = \"a\"\ntext = \"t\"\nafter = \"" +
                                std::string(16385, 'x') + "\"\n";
    EXPECT_NE(ErrorOf(tooLong).find("longer than 16384 bytes"), std::string::npos);
    const std::string cyrillic =
        kHeader +
        "[[variant.ini]]\nfile = \"a.ini\"\nsection = \"S\"\nkey = \"K\"\nvalue = \"\xD0\x96\"\n";
    TestFolder folder;
    try {
        kpack::BuildPackage(kpack::ParseManifest(cyrillic, folder.path()));
        ADD_FAILURE() << "a value outside the code page was accepted";
    } catch (const kpack::PackError& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("kestrel.toml:8:9: 'variant.ini.value' holds "
                             "U+0416 'Ж', which code page 1252 cannot hold",
                             0),
                  0u)
            << error.what();
    }
}

// Each test builds a package from a manifest in its own folder and writes it to out.pkg. It reads
// the package back the way the runtime would and keeps the built bytes in package_ so they can be
// inspected or rebuilt.
class ChangeListPackage : public ::testing::Test {
  protected:
    // package_ holds the bytes BuildPackage returns. out.pkg is what WritePackageFile makes of
    // them, and the inspector test reads it again.
    ReadPackage BuildAndRead(const std::string& manifest) {
        package_ = kpack::BuildPackage(kpack::ParseManifest(manifest, folder_.path()));
        const std::string path = folder_.Path("out.pkg");
        kpack::WritePackageFile(path, package_);
        return ReadPackageFile(path);
    }
    // The chunk body unscrambled, as the runtime reads it.
    static Bytes Plain(const ReadPackage& p, uint16_t id, uint8_t start) {
        // A missing chunk yields empty bytes. The copy is unscrambled, so the read package itself
        // stays as stored.
        const ReadChunk* chunk = p.Find(id);
        if (!chunk) return {};
        Bytes body = chunk->body;
        UnscrambleList(body.data(), static_cast<uint32_t>(body.size()), start);
        return body;
    }

    TestFolder folder_;
    Bytes package_;
};

TEST_F(ChangeListPackage, EachListIsAScrambledChunkOfItsVariantThatTheRuntimeReads) {
    // The second variant, Bare, has no lists, so the expected order ends with only its texts and
    // file list: an empty list writes no chunk.
    ReadPackage p = BuildAndRead(kHeader + kLists + "\n[[variant]]\nname = \"Bare\"\n");
    // The lists follow their variant's text record and file list.
    std::vector<uint16_t> ids;
    for (const ReadChunk& c : p.chunks) ids.push_back(c.id);
    const std::vector<uint16_t> expected = {
        kChunkConfig,       kChunkPictureTable, kChunkVariantTexts,
        kChunkFileList,     kChunkIniList,      kChunkRegistryList,
        kChunkFileEditList, kChunkVariantTexts, kChunkFileList};
    EXPECT_EQ(ids, expected);

    const ReadChunk* stored = p.Find(kChunkIniList);
    ASSERT_NE(stored, nullptr);
    // The count 2 is read from the stored, still scrambled bytes, with the low byte first. The
    // first byte is XORed with the scramble start and the second with start + 1. The size guard
    // keeps ReadU16 inside a short body.
    EXPECT_EQ(stored->body.size() > 2 ? ReadU16(stored->body.data()) : 0,
              2 ^ kIniListScramble | (0 ^ (kIniListScramble + 1)) << 8)
        << "the count is stored scrambled too";

    const Bytes ini = Plain(p, kChunkIniList, kIniListScramble);
    ChangeListWalk walk;
    // StartChangeList reads the entry count, and each Next call moves walk.next past one record.
    StartChangeList(&walk, ini.data(), static_cast<uint32_t>(ini.size()));
    IniEntryView i;
    ASSERT_TRUE(NextIniEntry(&walk, &i));
    EXPECT_STREQ(i.section, "Paths");
    ASSERT_TRUE(NextIniEntry(&walk, &i));
    EXPECT_STREQ(i.file, "#Windows#\\other.ini");
    EXPECT_FALSE(NextIniEntry(&walk, &i));
    // After the last entry, next must equal the body size: every byte belongs to some record and
    // nothing trails.
    EXPECT_EQ(walk.next, ini.size());

    const Bytes registry = Plain(p, kChunkRegistryList, kRegistryListScramble);
    StartChangeList(&walk, registry.data(), static_cast<uint32_t>(registry.size()));
    // remaining is the announced count before any entry is read: six registry values.
    EXPECT_EQ(walk.remaining, 6u);
    RegistryEntryView r;
    uint32_t n = 0;
    while (NextRegistryEntry(&walk, &r)) ++n;
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(walk.next, registry.size());

    const Bytes edits = Plain(p, kChunkFileEditList, kFileEditListScramble);
    StartChangeList(&walk, edits.data(), static_cast<uint32_t>(edits.size()));
    FileEditView e;
    ASSERT_TRUE(NextFileEdit(&walk, &e));
    ASSERT_TRUE(NextFileEdit(&walk, &e));
    // The pattern is not terminated, so it is built from its pointer and patternLength.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.pattern), e.patternLength), "Lists\r\n");
    ASSERT_TRUE(NextFileEdit(&walk, &e));
    EXPECT_EQ(e.flags, kEditAppend | kEditNewLine);
    EXPECT_FALSE(NextFileEdit(&walk, &e));
}

TEST_F(ChangeListPackage, TheInspectorPrintsTheListsAndTheirDamage) {
    BuildAndRead(kHeader + kLists);
    // Writes the given package bytes through PackageFileBytes to a file and runs the inspector on
    // it. It returns the inspector's exit code and hands back its printed text.
    auto inspect = [&](const Bytes& bytes, std::string* out) {
        const std::string path =
            folder_.WriteBytes("inspected.pkg", kpack::PackageFileBytes(bytes));
        std::ostringstream text;
        int rc = kpack::InspectPackage(path, text);
        *out = text.str();
        return rc;
    };
    std::string out;
    ASSERT_EQ(inspect(package_, &out), 0) << out;
    // Backslashes appear doubled because the inspector escapes them. Entries ending in "\n" also
    // prove nothing follows on that line; for example, entry [0] has no keep-existing. Entries [4]
    // and [5] show that delete and delete-key are told apart by the empty name.
    for (const char* expected : {
             "0x1440 INI list",
             "INI entries: 2",
             "[0] file \"data\\\\settings.ini\" section \"Paths\" key \"Root\" value "
             "\"#InstallDir#\" keep-existing",
             "registry values: 6",
             "[0] HKLM \"Software\\\\Lists\" name \"Path\" string value \"#InstallDir#\"\n",
             "[1] HKCR \".lst\" name \"\" string value \"Lists.Document\" keep-existing",
             "[2] HKU \"Software\\\\Lists\" name \"Count\" number value \"-1\"",
             "[4] HKCU \"Software\\\\Lists\\\\Old\" name \"Stale\" delete\n",
             "[5] HKCU \"Software\\\\Lists\\\\Older\" name \"\" delete-key\n",
             "file edits: 3",
             "text \"Root=#InstallDir#\" offset 10",
             "text \" (installed)\" after \"Lists\\r\\n\"",
             "append new-line",
             "flags: folder-editable remember-folder-in-registry remember-folder-in-ini",
         })
        EXPECT_NE(out.find(expected), std::string::npos) << "missing: " << expected << "\n" << out;

    // The same package with its file-edit list cut inside the last record.
    Bytes body = kpack::FileEditListBody(Parse(kHeader + kLists).variants[0].lists.fileEdits);
    // Dropping the last 3 bytes cuts the third file edit short, while its count still says 3.
    body.resize(body.size() - 3);
    // The cut list is scrambled again so the reader unscrambles it into the cut plain bytes, as it
    // would a real chunk.
    const Bytes cutList = kpack::ScrambledList(body, kFileEditListScramble);
    // Re-reading out.pkg gives the chunks in built order; only the file-edit list is swapped.
    ReadPackage p = ReadPackageFile(folder_.Path("out.pkg"));
    Bytes rebuilt;
    // The package is rebuilt in the same layout: marker, each chunk in order, then the end record
    // with the original archive.
    kpack::AppendMarker(rebuilt);
    for (const ReadChunk& c : p.chunks)
        kpack::AppendChunk(rebuilt, c.id, 0, c.id == kChunkFileEditList ? cutList : c.body);
    kpack::AppendEndRecord(rebuilt, p.archive);
    // A damaged list makes the inspector exit with 1 while still printing what it could read.
    EXPECT_EQ(inspect(rebuilt, &out), 1) << out;
    EXPECT_NE(out.find("DAMAGED: the list announces 3 entries, but only 2 are whole"),
              std::string::npos)
        << out;
}

}  // namespace
