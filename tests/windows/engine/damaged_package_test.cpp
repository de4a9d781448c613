// Damaged packages and damaged data: every fault ends the installation with a
// clear error code, leaves the destination with its old contents (or absent)
// and leaves no temp file behind; a damaged record is refused by the installer
// before anything is written at all.
#include "tests/windows/engine/engine_fixture.h"

#include "base/byte_order.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/install_step.h"
#include "engine/run_installation.h"
#include "package/change_list_records.h"
#include "package/decompress_frame.h"
#include "tests/windows/test_support.h"
#include "tools/pack/change_lists.h"
#include "tools/pack/package_builder.h"

using namespace enginetest;

namespace {

// Runs damaged packages through the engine and checks that each fault ends in a known state. The
// first part runs in process. Each kDamages row changes the product's archive bytes or the
// victim's file entry before the package is built. The run must then end with the row's
// errorState, keep or omit the old victim.bin as the row says, and leave no ".$$" temp file. The
// dialog test and the two setup-folder copy tests drive g_engine and g_runState directly. The last
// part builds a sound set of records, lets one kDamagedRecords row damage a single part, and runs
// the result as a real setup program with /LOG. Every damaged row must be refused with nothing
// written in the folder, the registry or the stray places.
class DamagedPackageTest : public EngineTest {};

// Whether victim.bin already holds an older file before the run; kOld lets a failing row prove the
// old content survives.
enum class Existing { kNone, kOld };

// One row. The damage function runs after Add and before Package().Build(), so it can change both
// the archive and the entry. An error of 0 means the run must complete.
struct Damage {
    const char* name;
    void (*damage)(Product& product, kpack::FileEntryInput& entry);
    bool continueOnDataError;  // the /R switch
    int error;
    Existing existing;
};

const Damage kDamages[] = {
    {"corrupt member",
     [](Product& p, kpack::FileEntryInput& e) {
         // Flips 40 bytes starting 100 bytes into the member, so the first bytes of the member
         // stay intact and the damage lands in the stream behind them.
         for (uint32_t i = e.archiveOffset + 100; i < e.archiveOffset + 140; ++i)
             p.archive[i] ^= 0x77;
     },
     false, 31, Existing::kOld},
    {"unknown method", [](Product& p, kpack::FileEntryInput& e) { p.archive[e.archiveOffset] = 9; },
     false, 31, Existing::kNone},
    {"offset past the archive",
     [](Product& p, kpack::FileEntryInput& e) {
         // Ten bytes past the archive's end, so no byte of the member can be read from the
         // archive.
         e.archiveOffset = static_cast<uint32_t>(p.archive.size()) + 10;
     },
     false, 18, Existing::kOld},
    {"stored size past the archive",
     [](Product& p, kpack::FileEntryInput& e) {
         // The member is cut: the archive ends in the middle of its stream.
         p.archive.resize(e.archiveOffset + e.storedSize / 2);
     },
     false, 18, Existing::kNone},
    {"file size differs", [](Product&, kpack::FileEntryInput& e) { e.fileSize += 1; }, false, 21,
     Existing::kOld},
    {"sum differs", [](Product&, kpack::FileEntryInput& e) { e.fileSum ^= 0x100; }, false, 21,
     Existing::kNone},
    {"sum differs with /R", [](Product&, kpack::FileEntryInput& e) { e.fileSum ^= 0x100; }, true, 0,
     Existing::kOld},
    {"patch source names no entry",
     [](Product&, kpack::FileEntryInput& e) {
         // Turns the victim into a patch whose source is entry 77 of variant 3, far beyond the two
         // entries this product holds.
         e.kind = kKindPatch;
         e.dataVariant = 3;
         e.dataIndex = 77;
     },
     false, 18, Existing::kOld},
};

// The content is 60000 random bytes, large enough for the 100..140 byte damage to fall inside the
// member.
TEST_F(DamagedPackageTest, EachDamageGivesItsErrorAndLeavesNothingBehind) {
    const Bytes content = RandomBytes(60000, 11);
    CreateDirectoryA(folder_.c_str(), nullptr);
    int n = 0;
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        // Each row gets its own subfolder (the third row gets folder_ + "2\\"), so files left by
        // one row cannot satisfy another row's checks.
        std::string folder = folder_ + std::to_string(n++) + "\\";
        Product product(folder);
        // before.txt is added ahead of the victim, so it must be in place whatever happens to the
        // victim.
        product.Add("before.txt", Content("installed before the damage"));
        kpack::FileEntryInput& victim = product.Add("victim.bin", content);
        d.damage(product, victim);
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        // Only the "/R" row sets this, which is why its changed sum ends with error 0 and an
        // installed victim.bin.
        g_runState.continueOnDataError = d.continueOnDataError;
        CreateDirectoryA(folder.c_str(), nullptr);
        // The old file must exist before RunInstallation so that a failed run can be seen to leave
        // it alone.
        if (d.existing == Existing::kOld) fixture::WriteFile(folder + "victim.bin", Content("old"));
        RunInstallation();
        EXPECT_EQ(g_engine.errorState, d.error);
        EXPECT_EQ(ReadBytes(folder + "before.txt"), Content("installed before the damage"));
        if (d.error == 0) {
            EXPECT_TRUE(Exists(folder + "victim.bin"));
        } else if (d.existing == Existing::kOld) {
            EXPECT_EQ(ReadBytes(folder + "victim.bin"), Content("old"));
        } else {
            EXPECT_FALSE(Exists(folder + "victim.bin"));
        }
        std::vector<std::string> names = Names(folder);
        // At most before.txt and victim.bin; the name check below also fails on any file left with
        // ".$$" in its name.
        EXPECT_LE(names.size(), 2u);
        for (const std::string& name : names)
            EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
        // Only the corrupt-member row with an old file checks the high byte of
        // LastDecompressionError; the low byte is masked off.
        if (d.error == 31 && d.existing == Existing::kOld) {
            EXPECT_EQ(LastDecompressionError & 0xFF00, 0x1100)
                << std::hex << LastDecompressionError;
        }
        // These two codes must come with a detail text.
        if (d.error == 21 || d.error == 18) EXPECT_NE(std::string(g_engine.errorDetail), "");
    }
}

// For each button, the BoxAnswerer presses it on the box that AskContinueOnDataError shows. Yes
// returns true with errorState 0, no returns false with 21.
TEST_F(DamagedPackageTest, ADataErrorAsksWhenSomeoneIsThere) {
    for (int button : {IDYES, IDNO}) {
        SCOPED_TRACE(button == IDYES ? "yes" : "no");
        Product product(folder_, 0);  // the wizard road: not unattended
        product.Add("x.txt", Content("x"));
        fixture::RunFixture run;
        ASSERT_TRUE(run.Load(product.Package().Build()));
        // The question quotes destinationPath, so it is set as if this file were being written.
        lstrcpyA(g_engine.destinationPath, "C:\\Some Folder\\x.txt");
        BoxAnswerer answerer(button);
        bool goOn = AskContinueOnDataError();
        answerer.Wait();
        EXPECT_EQ(answerer.text,
                  "Data error in the following file:\nC:\\Some Folder\\x.txt\n\nDo you want to "
                  "continue anyway?");
        EXPECT_EQ(goOn, button == IDYES);
        EXPECT_EQ(g_engine.errorState, button == IDYES ? 0 : 21);
    }
}

// A kCopyFromSetupFolder record has no archive member and is read from beside the package.
// Missing, it ends with 1000, ERROR_FILE_NOT_FOUND, its relative path as the detail and an empty
// folder.
TEST_F(DamagedPackageTest, ACopyFromAMissingSetupFolderFileFailsWithTheSystemError) {
    Product product(folder_);
    kpack::FileEntryInput beside;
    beside.flags = kOsAll | kCopyFromSetupFolder;
    beside.strings[kRelativePath] = "not-beside-the-package.dat";
    product.AddRecord(beside);
    Load(product);
    RunInstallation();
    EXPECT_EQ(g_engine.errorState, 1000);
    EXPECT_EQ(g_engine.systemErrorCode, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(std::string(g_engine.errorDetail), "not-beside-the-package.dat");
    EXPECT_TRUE(Names(folder_).empty());
}

TEST_F(DamagedPackageTest, ACopyFromTheSetupFolderIsInstalledWritable) {
    Product product(folder_);
    kpack::FileEntryInput beside;
    beside.flags = kOsAll | kCopyFromSetupFolder;
    beside.strings[kRelativePath] = "beside.dat";
    product.AddRecord(beside);
    Load(product);
    std::string package = run_.path;
    // The package's folder is run_.path up to and including its last backslash.
    std::string source = package.substr(0, package.find_last_of('\\') + 1) + "beside.dat";
    fixture::WriteFile(source, Content("from the disk"));
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_READONLY);  // as on a CD
    RunInstallation();
    // DeleteFileA fails on a read-only file, so the attribute is cleared first.
    SetFileAttributesA(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(source.c_str());
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(ReadBytes(folder_ + "beside.dat"), Content("from the disk"));
    // The installed copy must not carry the source's read-only attribute.
    EXPECT_FALSE(GetFileAttributesA((folder_ + "beside.dat").c_str()) & FILE_ATTRIBUTE_READONLY);
}

// ---- Damaged records: refused by the real installer before anything runs ----

// Every part of a package that the installer writes with, in a form a row can
// damage: the lists plain (scrambled when built), the file list and variant
// record as bytes, the uninstaller chunk as flags and body.
struct Records {
    // The lists are kept plain so a row can damage their text; Package() scrambles them only when
    // it builds.
    Product product;
    Bytes fileList, variant, ini, registry, edits;
    uint16_t uninstallerFlags = 0;
    Bytes uninstallerBody;

    // The uninstaller chunk is added only when its body is not empty, so a row that clears the
    // body drops the chunk entirely.
    fixture::PackageBuilder Package() const {
        fixture::PackageBuilder b;
        b.Config(fixture::MinimalConfig(kUnattended)).Chunk(kChunkVariantTexts, variant);
        b.Chunk(kChunkFileList, fileList);
        b.Chunk(kChunkIniList, kpack::ScrambledList(ini, kIniListScramble));
        b.Chunk(kChunkRegistryList, kpack::ScrambledList(registry, kRegistryListScramble));
        b.Chunk(kChunkFileEditList, kpack::ScrambledList(edits, kFileEditListScramble));
        if (!uninstallerBody.empty())
            b.RawChunk(kChunkUninstaller, uninstallerFlags, uninstallerBody);
        b.archive = product.archive;
        return b;
    }
};

std::string ProductKey() {
    // The process id keeps runs of this test in different processes from sharing a key.
    return "Software\\Kestrel Damaged Records " + std::to_string(GetCurrentProcessId());
}

// Sound records that install whole. Each later row damages one part of them, so a refusal can only
// come from that damage.
Records SoundRecords(const std::string& folder) {
    Records r{Product(folder)};
    Product& p = r.product;
    p.Add("Uninstall.exe", kpack::UninstallerTrailer()).kind = kKindUninstaller;
    p.Add("readme.txt", Content("readme: the product"));
    p.Add("data\\settings.ini", Content("[Paths]\r\nRoot=old\r\n"));
    p.Add("system\\kestrel-hook.dll", Content("hook"));
    r.fileList = kpack::BuildFileList(p.entries);
    kpack::VariantRecordInput v = p.variant;
    v.variantFlags |= kRememberFolderInRegistry;
    v.folderRegRoot = 1;
    v.folderRegKey = ProductKey();
    v.folderRegValue = "InstallDir";
    r.variant = kpack::BuildVariantRecord(v);
    kpack::IniChange root, extra;
    root.file = "data\\settings.ini";
    root.section = "Paths";
    root.key = "Root";
    root.value = "#InstallDir#";
    extra.file = "#InstallDir#\\extra.ini";
    extra.section = "Extra";
    extra.key = "Key";
    extra.value = "value";
    r.ini = kpack::IniListBody({root, extra});
    kpack::RegistryChange value;
    value.key = ProductKey() + "\\Settings";
    value.valueName = "Path";
    value.data = "#InstallDir#";
    r.registry = kpack::RegistryListBody({value});
    kpack::FileEditChange edit;
    edit.file = "readme.txt";
    edit.text = " (edited)";
    edit.pattern = "readme:";
    // Each edit overwrites the bytes after "readme:" with " (edited)": "readme: the product"
    // becomes "readme: (edited)uct". The second, identical edit writes the same bytes again.
    r.edits = kpack::FileEditListBody({edit, edit});
    const Bytes program = fixture::ProgramImage("uninstaller");
    r.uninstallerFlags = kChunkFlagCompressed;
    // The body is laid out as a 4-byte size of the uncompressed program, a method byte, and then
    // the zlib stream.
    r.uninstallerBody = Bytes(5);
    WriteU32(r.uninstallerBody.data(), static_cast<uint32_t>(program.size()));
    r.uninstallerBody[4] = kMethodZlib;
    const Bytes stream = kpack::CompressStream(kpack::Method::kZlib, program);
    r.uninstallerBody.insert(r.uninstallerBody.end(), stream.begin(), stream.end());
    return r;
}

// The bytes of entry `index` of a file list.
uint8_t* EntryBytes(Bytes& list, size_t index) {
    // The list starts with a 4-byte header. Each entry begins with a 16-bit length that covers the
    // whole entry, so entry 2 starts at 4 + length0 + length1.
    size_t at = 4;
    for (size_t i = 0; i < index; ++i) at += ReadU16(list.data() + at);
    return list.data() + at;
}

// Changes `count` bytes from `at` on, as a damaged copy would.
void Flip(Bytes& bytes, size_t at, uint8_t mask, size_t count = 4) {
    // XOR with a non-zero mask changes every one of the count bytes.
    for (size_t i = 0; i < count; ++i) bytes[at + i] ^= mask;
}

struct DamagedRecord {
    const char* name;
    void (*damage)(Records& r);
};

const DamagedRecord kDamagedRecords[] = {
    {"sound records (installed whole)", nullptr},
    {"4 bytes changed in the INI list",
     // The end of the last value, its terminator included.
     [](Records& r) { Flip(r.ini, r.ini.size() - 4, 0xA5); }},
    {"4 bytes changed in an INI file's path variable",
     // "#InstallDir#" becomes "#Insta\x0c\x0c$\x09r#", which expands to nothing.
     [](Records& r) {
         const std::string text(r.ini.begin(), r.ini.end());
         Flip(r.ini, text.find("llDir#\\extra.ini"), 0x60);
     }},
    {"4 bytes changed in the registry list",
     // "Software" becomes "S\x04ftware"; the other three land in the data.
     [](Records& r) {
         r.registry[2 + 5 + 1] ^= 0x6B;
         Flip(r.registry, r.registry.size() - 4, 0x01, 3);
     }},
    {"4 bytes changed in the file-edit list",
     // The pattern length of the first edit.
     [](Records& r) { Flip(r.edits, 2 + 4, 0x30); }},
    {"INI list cut to 1 byte", [](Records& r) { r.ini.resize(1); }},
    {"file-edit list cut to 6 bytes", [](Records& r) { r.edits.resize(6); }},
    {"uninstaller chunk read without its compressed flag",
     [](Records& r) { r.uninstallerFlags &= ~kChunkFlagCompressed; }},
    {"folder registry key empty",
     [](Records& r) { r.variant[ReadU32(r.variant.data() + variant_layout::folderRegKey)] = 0; }},
    {"INI file climbing out of the folder",
     [](Records& r) {
         kpack::IniChange up;
         up.file = "data\\..\\..\\up.ini";
         up.section = "Up";
         up.key = "Key";
         r.ini = kpack::IniListBody({up});
     }},
    {"entry announcing a version block it lacks",
     [](Records& r) {
         // The flag announces version data that the entry's bytes do not hold.
         uint8_t* e = EntryBytes(r.fileList, 3);  // "system\\kestrel-hook.dll"
         WriteU32(e + entry_layout::flags, ReadU32(e + entry_layout::flags) | kCompareVersion);
     }},
    {"uninstaller-kind entry without the uninstaller program",
     [](Records& r) {
         // With the body empty the chunk is gone, while the readme entry now claims to be the
         // uninstaller.
         r.uninstallerBody.clear();
         WriteU16(EntryBytes(r.fileList, 0) + entry_layout::kindStatus, kKindFile);
         WriteU16(EntryBytes(r.fileList, 1) + entry_layout::kindStatus, kKindUninstaller);
     }},
};

bool KeyExists(HKEY root, const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// Queries a value directly at the root of HKEY_CURRENT_USER, where InstallDir would land if it
// were written under an empty key name.
bool RootValueExists(const char* name) {
    return RegQueryValueExA(HKEY_CURRENT_USER, name, nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

// Where the damaged records of the campaign wrote outside the folder.
std::vector<std::string> StrayPlaces() {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    std::vector<std::string> places = {"C:\\extra.ini", "C:\\up.ini"};
    for (const char* name : {"\\extra.ini", "\\up.ini", "\\settings.ini", "\\dll"})
        places.push_back(std::string(windows) + name);
    return places;
}

TEST_F(DamagedPackageTest, EachDamagedRecordIsRefusedBeforeAnythingIsWritten) {
    const std::string sandbox = folder_;
    const std::string install = sandbox + "install\\";
    const std::string key = ProductKey();
    // The stray places must be absent before the loop, or the per-row checks below could not tell
    // anything.
    for (const std::string& place : StrayPlaces()) ASSERT_FALSE(Exists(place)) << place;
    int n = 0;
    for (const DamagedRecord& d : kDamagedRecords) {
        SCOPED_TRACE(d.name);
        // The refused rows require Names(sandbox) to be empty, so the folder must exist even
        // before the first row.
        CreateDirectoryA(sandbox.c_str(), nullptr);
        Records r = SoundRecords(install);
        if (d.damage) d.damage(r);
        const std::string setup =
            wintest::WriteSetup("damaged-record-" + std::to_string(n++) + ".exe", r.Package());
        // The log lies in the sandbox's parent, so it never shows up in Names(sandbox).
        const std::string log = sandbox + "..\\damaged-record.log";
        const DWORD code = wintest::RunToEnd(setup, "/LOG=\"" + log + "\"");
        // The administrator's log says why, in the loader's words.
        const std::string logged = wintest::ReadTextFile(log);
        EXPECT_EQ(logged.find("Failed: the setup package is refused: ") != std::string::npos,
                  d.damage != nullptr)
            << logged;
        if (!d.damage) {
            // The same package undamaged does write everything the rows look for.
            EXPECT_EQ(code, 0u);
            EXPECT_EQ(ReadBytes(install + "readme.txt"), Content("readme: (edited)uct"));
            EXPECT_TRUE(Exists(install + "extra.ini"));
            EXPECT_TRUE(Exists(install + "Uninstall.exe"));
            EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, key + "\\Settings"));
        } else {
            // A refused package exits with -1, read as a DWORD.
            EXPECT_EQ(code, static_cast<DWORD>(-1));
            EXPECT_EQ(Names(sandbox), std::vector<std::string>{});
            EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key));
            EXPECT_FALSE(RootValueExists("InstallDir"));
            for (const std::string& place : StrayPlaces()) EXPECT_FALSE(Exists(place)) << place;
        }
        // Cleanup runs for every row, so the next row starts with nothing. The subkey goes first
        // because RegDeleteKeyA does not delete a key that still has subkeys.
        RegDeleteKeyA(HKEY_CURRENT_USER, (key + "\\Settings").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
        RegDeleteValueA(HKEY_CURRENT_USER, "InstallDir");
        for (const std::string& place : StrayPlaces()) DeleteFileA(place.c_str());
        wintest::RemoveTree(install);
    }
}

}  // namespace
