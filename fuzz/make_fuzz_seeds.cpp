// Writes seeds for the fuzzers into FOLDER/packages (valid packages for the
// package loader), FOLDER/members (valid archive members for the decoder),
// FOLDER/uninstall-logs (a complete uninstall log for the uninstaller's reader)
// FOLDER/markup (wizard texts with every tag, for the tag scanner) and
// FOLDER/patches (a source and the patch data made from it by kestrel-pack's
// encoder, for the patch decoder).
#include <stdio.h>

#include <string>

#include "base/byte_order.h"
#include "package/change_list_records.h"
#include "package/chunk_ids.h"
#include "package/record_layout.h"
#include "tests/support/package_fixture.h"
#include "tests/support/uninstall_log_bytes.h"
#include "tools/pack/change_lists.h"
#include "tools/pack/file_list_record.h"
#include "tools/pack/package_builder.h"
#include "tools/pack/patch_encoder.h"

namespace {

// The decoder's input: u16 source length, u32 file size, source, patch data.
void WritePatchSeed(const std::string& path, const kpack::Bytes& old, const kpack::Bytes& now) {
    kpack::Bytes seed(6);
    seed[0] = static_cast<uint8_t>(old.size());
    seed[1] = static_cast<uint8_t>(old.size() >> 8);
    for (int i = 0; i < 4; ++i) seed[2 + i] = static_cast<uint8_t>(now.size() >> (8 * i));
    seed.insert(seed.end(), old.begin(), old.end());
    const kpack::Bytes patch = kpack::BuildPatchData(old, now);
    seed.insert(seed.end(), patch.begin(), patch.end());
    fixture::WriteFile(path, seed);
}

void WritePatchSeeds(const std::string& dir) {
    kpack::Bytes old;
    for (int i = 0; i < 3000; ++i) old.push_back(static_cast<uint8_t>(i * 7 + (i >> 5)));
    kpack::Bytes edited = old;
    edited.insert(edited.begin() + 1000, {'n', 'e', 'w'});
    edited.erase(edited.begin() + 2000, edited.begin() + 2100);
    WritePatchSeed(dir + "/edited.bin", old, edited);
    // Many small commands: the command block is stored compressed.
    kpack::Bytes scattered = old;
    for (size_t i = 0; i < scattered.size(); i += 9) scattered[i] ^= 0x55;
    WritePatchSeed(dir + "/scattered.bin", old, scattered);
    // Parts moved far apart: long copies and wide deltas.
    kpack::Bytes moved(old.begin() + 1500, old.end());
    moved.insert(moved.end(), old.begin(), old.begin() + 1500);
    WritePatchSeed(dir + "/moved.bin", old, moved);
}

// A package with every kind of per-variant record: change lists of each kind,
// uninstall data and details, an uninstaller entry and its program; then the
// same package with one record damaged as a few changed bytes damage it, so
// the fuzzer starts next to each of the loader's checks.
void WriteRecordSeeds(const std::string& dir) {
    kpack::IniChange ini;
    ini.file = "data\\settings.ini";
    ini.section = "Paths";
    ini.key = "Root";
    ini.value = "#InstallDir#";
    kpack::RegistryChange reg;
    reg.key = "Software\\Kestrel";
    reg.valueName = "Folder";
    reg.data = "#InstallDir#";
    kpack::RegistryChange removed = reg;
    removed.flags = kRegDelete;
    removed.valueName = "";
    kpack::FileEditChange edit;
    edit.file = "readme.txt";
    edit.text = "Installed in #InstallDir#";
    edit.pattern = "[Paths]";
    kpack::FileEntryInput program;
    program.kind = kKindUninstaller;
    program.flags = kOsAll;
    program.strings[kRelativePath] = "Uninstall.exe";
    kpack::FileEntryInput readme;
    readme.flags = kOsAll | kCompareVersion;
    readme.strings[kRelativePath] = "readme.txt";

    struct Parts {
        kpack::Bytes files, ini, registry, edits, uninstaller;
    };
    const Parts sound = {kpack::BuildFileList({program, readme}), kpack::IniListBody({ini, ini}),
                         kpack::RegistryListBody({reg, removed}), kpack::FileEditListBody({edit}),
                         fixture::ProgramImage("uninstaller")};
    auto write = [&](const std::string& name, const Parts& p) {
        fixture::PackageBuilder b = fixture::MinimalPackage(kUnattended);
        b.Chunk(kChunkFileList, p.files)
            .Chunk(kChunkIniList, kpack::ScrambledList(p.ini, kIniListScramble))
            .Chunk(kChunkRegistryList, kpack::ScrambledList(p.registry, kRegistryListScramble))
            .Chunk(kChunkFileEditList, kpack::ScrambledList(p.edits, kFileEditListScramble))
            .Chunk(kChunkUninstallData,
                   kpack::UninstallSection(kSectionVariantUninstall, fixture::Text("data")))
            .Chunk(kChunkUninstallDetails, {0, 0, 0, 0, '1', '.', '0', 0, 'K', 0, 0});
        if (!p.uninstaller.empty()) b.Chunk(kChunkUninstaller, p.uninstaller, kpack::Method::kZlib);
        fixture::WriteFile(dir + "/" + name + ".bin", b.Build());
    };
    write("records", sound);

    Parts p = sound;
    p.ini.resize(1);
    write("ini-list-cut", p);
    p = sound;
    WriteU16(p.edits.data(), 2);
    write("edit-count-beyond-records", p);
    p = sound;
    p.registry.push_back(0);
    write("registry-bytes-after-records", p);
    p = sound;
    p.registry[2 + 5 + 1] = 0x04;  // a control character in the first key
    write("registry-key-control-character", p);
    p = sound;
    for (size_t i = 0; i < 4; ++i) p.ini[3 + i] = "..\\."[i];  // "..\\.\\settings.ini"
    write("ini-file-dots", p);
    p = sound;
    p.uninstaller = fixture::Text("MZ, and nothing else");
    write("uninstaller-not-a-program", p);
    p = sound;
    p.uninstaller.clear();
    write("uninstaller-kind-without-program", p);
    p = sound;
    WriteU32(p.files.data() + 4 + entry_layout::flags, kOsAll | kCompareVersion);
    write("entry-announces-version-block", p);
}

// Logs as a current installer seals them, and the same logs changed after
// sealing the ways a damaged or edited log differs: a flipped byte, a record
// added, a foreign path, a digest left out.
void WriteSealedLogSeeds(const std::string& dir) {
    using namespace logbytes;
    const Bytes files = FilesSection({{".", "a.exe", kLoggedCheckInUse},
                                      {".\\data", "settings.ini", kLoggedKept},
                                      {"C:\\Windows\\Fonts", "f.ttf", kLoggedFont}});
    const Bytes body = Join(
        {Section(kSectionUninstallTexts, 0, {'O', 'K'}), files,
         ShortcutsSection({{1, "C:\\Menu\\Programs\\P\\Tools", "A.lnk"}}),
         RemovalListSection({{kRemoveRegistryValueRecord, 2, "Software\\P", "Folder", ""},
                             {kRemoveIniEntryRecord, 0, ".\\data\\settings.ini", "Paths", "Root"}}),
         MadeFoldersSection(
             {".", ".\\data", "C:\\Menu\\Programs\\P", "C:\\Menu\\Programs\\P\\Tools"})});
    const Bytes sealed = Sealed(body);
    fixture::WriteFile(dir + "/sealed.bin", sealed);
    // An add-on sealed after the product: two digests.
    fixture::WriteFile(
        dir + "/sealed-twice.bin",
        Sealed(Join({Bytes(sealed.begin(), sealed.end() - 8),
                     FilesSection({{".\\addon", "b.dll", 0}}), MadeFoldersSection({".\\addon"})})));
    Bytes flipped = sealed;
    flipped[sealed.size() / 2] ^= 0x01;
    fixture::WriteFile(dir + "/sealed-flipped.bin", flipped);
    const Bytes foreign = FilesSection({{"C:\\Windows", "win.ini", 0}, {"Z:\\tmp", "x", 0}});
    fixture::WriteFile(dir + "/sealed-record-added.bin",
                       Join({body, foreign, DigestSection(body), EndRecord()}));
    fixture::WriteFile(dir + "/unsealed-foreign.bin", Join({body, foreign, EndRecord()}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    std::string dir = std::string(argv[1]) + "/packages";
    std::string members = std::string(argv[1]) + "/members";
    using kpack::Method;
    const std::string text =
        "Seed text for the member decoder, repeated. Seed text for the member decoder.";
    const kpack::Bytes data(text.begin(), text.end());
    for (Method m : {Method::kZlib, Method::kBzip2}) {
        kpack::Bytes member(1, static_cast<uint8_t>(m));
        kpack::Bytes stream = kpack::CompressStream(m, data);
        member.insert(member.end(), stream.begin(), stream.end());
        fixture::WriteFile(members + (m == Method::kZlib ? "/zlib.bin" : "/bzip2.bin"), member);
    }
    fixture::WriteFile(dir + "/minimal.bin", fixture::MinimalPackage().Build());
    WritePatchSeeds(std::string(argv[1]) + "/patches");

    fixture::PackageBuilder b = fixture::MinimalPackage(kUnattended);
    kpack::FileEntryInput entry;
    entry.flags = kHasFileTimes | kCompareVersion | kOsAll;
    entry.folderKind = kCustomFolderKind;
    entry.strings[0] = "bin\\app.exe";
    entry.strings[9] = "#Windows#\\Custom";
    kpack::FileEntryInput plain;
    plain.strings[0] = "readme.txt";
    b.Chunk(kChunkFileList, kpack::BuildFileList({entry, plain}), Method::kStored)
        .Variant(fixture::MinimalVariant("Two"), Method::kBzip2)
        .Chunk(kChunkFileList, kpack::BuildFileList({plain}), Method::kZlib);
    fixture::WriteFile(dir + "/two-variants.bin", b.Build());
    WriteRecordSeeds(dir);

    // Texts, two files, one shortcut and the complete end record.
    const kpack::Bytes log = {
        0x34, 0x12, 0,   0,    2,   0,    0,   0,   'O', 'K',               // texts
        0x35, 0x12, 0,   0,    28,  0,    0,   0,   2,   0,   0,   0,       // files, 2
        1,    0,    '.', 5,    0,   'a',  '.', 'e', 'x', 'e', 8,            // ".", "a.exe"
        5,    0,    '.', '\\', 'd', 'a',  't', 3,   0,   'b', '.', 'd', 4,  // ".\dat", "b.d"
        0x36, 0x12, 0,   0,    18,  0,    0,   0,   1,   0,   0,   0,       // shortcuts, 1
        1,    4,    0,   'C',  ':', '\\', 'M', 5,   0,   'A', '.', 'l', 'n',
        'k',  // depth 1, "C:\M"
        0x7F, 0x7F, 2,   0,    0,   0,    0,   0};
    fixture::WriteFile(std::string(argv[1]) + "/uninstall-logs/typical.bin", log);
    WriteSealedLogSeeds(std::string(argv[1]) + "/uninstall-logs");

    const char* const texts[] = {
        "<b>Welcome</b> to the <i>setup</i> of <u>Product</u>, <s>old</s>.\r\n"
        "<fontsize=12><red>red</red><green>green</green><blue>blue</blue></font>"
        "<black>k</black><white>w</white>",
        "Read <link=#InstallDir#\\readme.txt>the notes</link> or <link=>www.example.org</link>.",
        "<B>open <b>again</B> </b> < <fontsize=1x2>left open <link=abc",
    };
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        const std::string text = texts[i];
        fixture::WriteFile(std::string(argv[1]) + "/markup/" + std::to_string(i) + ".txt",
                           kpack::Bytes(text.begin(), text.end()));
    }
    // The longest texts a package carries: 65,000 characters, tags throughout.
    std::string longText;
    while (longText.size() < 65000) longText += "<b>x<link=t>y\r\n</link></b><i><fontsize=99999>";
    longText.resize(65000);
    fixture::WriteFile(std::string(argv[1]) + "/markup/long.txt",
                       kpack::Bytes(longText.begin(), longText.end()));
    return 0;
}
