// The shortcuts of a loaded package, created by CreateEntryShortcuts into
// stand-in shell folders and read back through the shell's link object; the
// shortcuts section of the uninstall log, byte by byte.
#include <shlobj.h>

#include <stdio.h>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "engine/entry_shortcuts.h"
#include "engine/uninstall_log.h"
#include "package/chunk_ids.h"
#include "package/package_loader.h"
#include "package/record_layout.h"
#include "tests/support/package_fixture.h"
#include "tests/windows/package_model/model_fixture.h"
#include "tools/pack/pack.h"

using namespace model;

namespace {

// Quick Launch records are expected below the application-data folders with this tail appended.
const char kQuickLaunch[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

// Reads byte by byte until EOF; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    int c;
    while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return bytes;
}

// What a saved link holds, as the shell reads it back.
struct Link {
    // loaded stays false when the shell cannot load the file, which the tests use to show that a
    // link is absent; -1 marks a value never read.
    bool loaded = false;
    std::string target, workingFolder, arguments, iconFile;
    int iconIndex = -1;
    int showCommand = -1;
};

// Needs COM to be initialised, which the fixture's SetUp does; the path is converted to UTF-16 in
// the ANSI code page because IPersistFile::Load takes a wide string.
Link ReadLink(const std::string& path) {
    Link link;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return link;
    IPersistFile* file = nullptr;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[1024] = {};
        link.loaded = true;
        // SLGP_RAWPATH gives the stored path without expanding environment strings; only S_OK sets
        // the target, since S_FALSE means the link has none.
        if (shellLink->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK) link.target = text;
        // Cleared before each getter, so one that writes nothing cannot leave the previous string
        // behind.
        text[0] = 0;
        shellLink->GetWorkingDirectory(text, MAX_PATH);
        link.workingFolder = text;
        text[0] = 0;
        shellLink->GetArguments(text, sizeof text);
        link.arguments = text;
        text[0] = 0;
        shellLink->GetIconLocation(text, MAX_PATH, &link.iconIndex);
        link.iconFile = text;
    }
    if (file) file->Release();
    shellLink->Release();
    // Wine's link object does not read the window state back (it answers
    // SW_SHOWNORMAL for every link it loads): it is taken from the file's
    // header, whose fixed layout puts it at offset 0x3C.
    const std::vector<uint8_t> bytes = ReadAll(path);
    // The first four bytes of a link file hold its header size, 0x4C; checking that and the length
    // keeps the read at 0x3C inside the header. A missing file leaves showCommand at -1.
    if (bytes.size() >= 0x4C && ReadU32(bytes.data()) == 0x4C)
        link.showCommand = static_cast<int>(ReadU32(&bytes[0x3C]));
    return link;
}

// One ShortcutRecord of the log.
struct Record {
    // In log order: one depth byte, then the folder and the name, each as a 16-bit length followed
    // by its bytes.
    int depth;
    std::string folder, name;
    bool operator==(const Record& o) const {
        return depth == o.depth && folder == o.folder && name == o.name;
    }
};
// Lets gtest print the records when the vectors differ.
std::ostream& operator<<(std::ostream& out, const Record& r) {
    return out << "{" << r.depth << ", " << r.folder << ", " << r.name << "}";
}

// The shortcuts section found at `at` in `log`: its records, with the header
// checked against what follows it.
std::vector<Record> ParseSection(const std::vector<uint8_t>& log, size_t at) {
    // Layout at `at`: a 16-bit section id, a 16-bit zero, a 32-bit size, a 32-bit record count,
    // then the records. The size counts everything after the chunk header, so the section must run
    // to the end of the log.
    std::vector<Record> records;
    EXPECT_GE(log.size(), at + 12);
    // That expectation has already failed; returning here keeps the reads below inside the buffer.
    if (log.size() < at + 12) return records;
    EXPECT_EQ(ReadU16(&log[at]), kSectionShortcuts);
    EXPECT_EQ(ReadU16(&log[at + 2]), 0);
    EXPECT_EQ(ReadU32(&log[at + 4]), log.size() - at - kChunkHeaderSize)
        << "the size counts the count and every record";
    const uint32_t count = ReadU32(&log[at + 8]);
    size_t p = at + 12;
    // Reads one length-prefixed string at p and moves p past it.
    auto string = [&]() {
        const uint16_t n = ReadU16(&log[p]);
        std::string s(log.begin() + p + 2, log.begin() + p + 2 + n);
        p += 2 + n;
        return s;
    };
    // Stops at the stated count or at the end of the log, whichever comes first.
    for (uint32_t i = 0; i < count && p < log.size(); ++i) {
        Record r;
        r.depth = log[p++];
        r.folder = string();
        r.name = string();
        records.push_back(r);
    }
    // Holds only when the count matches the records and the section is the last thing in the log.
    EXPECT_EQ(p, log.size()) << "nothing after the last record";
    return records;
}

class Shortcuts : public ModelTest {
  protected:
    void SetUp() override {
        // The shell link object used by ReadLink is a COM object; TearDown balances this with
        // CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // Each of the shell's folders a shortcut may use, made for this test.
        const struct {
            int csidl;
            const char* name;
        } folders[] = {
            {CSIDL_PROGRAMS, "Programs"},        {CSIDL_COMMON_PROGRAMS, "Common Programs"},
            {CSIDL_STARTMENU, "Start Menu"},     {CSIDL_COMMON_STARTMENU, "Common Start Menu"},
            {CSIDL_STARTUP, "Startup"},          {CSIDL_COMMON_STARTUP, "Common Startup"},
            {CSIDL_APPDATA, "AppData"},          {CSIDL_COMMON_APPDATA, "Common AppData"},
            {CSIDL_DESKTOPDIRECTORY, "Desktop"}, {CSIDL_COMMON_DESKTOPDIRECTORY, "Common Desktop"},
        };
        // Every folder is a fresh scratch folder, so each shortcut lands where the test can find
        // it and nothing reaches the real profile.
        for (const auto& f : folders) shellFolders_[f.csidl] = scratch_.Make(f.name);
        shell_.reset(new FakeShell(shellFolders_));
        installFolder_ = scratch_.Make("Target");
        setupFolder_ = scratch_.Make("Media");
    }
    void TearDown() override {
        // Dropped before COM is shut down and before the model fixture tears down.
        shell_.reset();
        // Folder creation leaves the current folder in the last one made.
        SetCurrentDirectoryA(TempFolder().c_str());
        CoUninitialize();
        ModelTest::TearDown();
    }

    // Loads a package whose single variant holds `entries`; the installation
    // folder is the scratch Target folder and the package lies in Media.
    void Load(const std::vector<kpack::FileEntryInput>& entries) {
        fixture::PackageBuilder b;
        b.Config(fixture::MinimalConfig()).Variant(fixture::MinimalVariant());
        b.Chunk(kChunkFileList, kpack::BuildFileList(entries));
        // Frees the previous package before a new one is written and loaded.
        ReleasePackage();  // a test may load a second package
        fixture::WriteFile(setupFolder_ + "\\setup.exe", b.Build());
        ASSERT_TRUE(run.LoadFile(setupFolder_ + "\\setup.exe"));
        // Set after loading, so the install folder in use is the scratch Target whatever the
        // package holds.
        strcpy(g_runState.installFolder, installFolder_.c_str());
    }

    // Runs CreateEntryShortcuts with a log that already holds `before` bytes;
    // returns the log's bytes.
    std::vector<uint8_t> RunWithLog(const std::string& before = "uninstaller bytes") {
        // Creates the log afresh, fills it with `before` and leaves the file pointer at its end,
        // so the shortcuts section starts at before.size(). For example, "12345" puts it at 5, and
        // the default text of 17 characters puts it at 17.
        const std::string path = scratch_.path + "\\log.bin";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written;
        WriteFile(file, before.data(), static_cast<DWORD>(before.size()), &written, nullptr);
        // Starts with failed false; the check below shows that CreateEntryShortcuts left it that
        // way.
        UninstallLog log = {file, false};
        CreateEntryShortcuts(&log);
        EXPECT_FALSE(log.failed);
        EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), GetFileSize(file, nullptr))
            << "the log continues at its end";
        CloseHandle(file);
        return ReadAll(path);
    }

    // operator[] adds an empty path for a CSIDL that the fixture never made.
    std::string Shell(int csidl) { return shellFolders_[csidl]; }

    ScratchFolder scratch_;
    std::map<int, std::string> shellFolders_;
    std::unique_ptr<FakeShell> shell_;
    std::string installFolder_, setupFolder_;
};

// kOsAll makes the entry count on every system unless a test overwrites the flags; the menu
// folders are a ';'-separated list of elements.
kpack::FileEntryInput Entry(const std::string& relativePath, const std::string& menuName,
                            const std::string& menuFolders, uint32_t flags = 0) {
    kpack::FileEntryInput e;
    e.flags = kOsAll | flags;
    e.strings[kRelativePath] = relativePath;
    e.strings[kMenuShortcutName] = menuName;
    e.strings[kMenuFolders] = menuFolders;
    return e;
}

TEST_F(Shortcuts, EachFolderElementForTheUserAndForAllUsersIsLinkedAndLogged) {
    const std::string elements =
        "A;#start menu#\\Tools\\Extra;#STARTUP#;#Startup#\\X;#QuickLaunch#;#Desktop#\\Sub;;";
    Load({Entry("bin\\tool.exe", "Tool.lnk", elements),
          Entry("bin\\tool.exe", "Shared.lnk", elements, kMenuAllUsers)});
    const std::vector<uint8_t> log = RunWithLog("12345");

    std::vector<Record> expected;
    const struct {
        int user, common;
        const char* below;
        int depth;
    } places[] = {
        {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, "\\A", 0},
        {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU, "\\Tools\\Extra", 1},
        {CSIDL_STARTUP, CSIDL_COMMON_STARTUP, "", 0},
        {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, "\\#Startup#\\X", 1},  // not the token
        {CSIDL_APPDATA, CSIDL_COMMON_APPDATA, kQuickLaunch, 0},
        {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, "\\Sub", 0},
        {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS, "", 0},  // the empty element before the last ';'
    };
    // The log holds the user's entry first, then the all-users one, each with its elements in the
    // order given.
    for (bool common : {false, true})
        for (const auto& p : places)
            expected.push_back({p.depth, Shell(common ? p.common : p.user) + p.below,
                                common ? "Shared.lnk" : "Tool.lnk"});
    // The section begins at 5, the length of "12345".
    EXPECT_EQ(log[0], '1') << "what was in the log stays";
    EXPECT_EQ(ParseSection(log, 5), expected);

    const std::string target = installFolder_ + "\\bin\\tool.exe";
    for (const Record& r : expected) {
        const Link link = ReadLink(r.folder + "\\" + r.name);
        ASSERT_TRUE(link.loaded) << r;
        EXPECT_EQ(link.target, target) << r;
        // The working folder is the target's own folder, not the install folder.
        EXPECT_EQ(link.workingFolder, installFolder_ + "\\bin") << r;
    }
}

TEST_F(Shortcuts, OnThe9xFamilyAllUsersMeansTheUser) {
    g_runState.isNt = false;
    // With isNt false, kMenuAllUsers falls back to the user's folders, so the common ones must
    // stay empty.
    g_runState.osMask = kOsMaskWindows98;
    Load({Entry("tool.exe", "Tool.lnk", "A;#Startup#", kMenuAllUsers)});
    // A null log creates the shortcuts without recording them.
    CreateEntryShortcuts(nullptr);
    EXPECT_TRUE(ReadLink(Shell(CSIDL_PROGRAMS) + "\\A\\Tool.lnk").loaded);
    EXPECT_TRUE(ReadLink(Shell(CSIDL_STARTUP) + "\\Tool.lnk").loaded);
    EXPECT_FALSE(ReadLink(Shell(CSIDL_COMMON_PROGRAMS) + "\\A\\Tool.lnk").loaded);
    EXPECT_FALSE(ReadLink(Shell(CSIDL_COMMON_STARTUP) + "\\Tool.lnk").loaded);
}

TEST_F(Shortcuts, LinksCarryArgumentsIconAndWindowState) {
    const struct {
        uint32_t mode;
        int showCommand;
    } modes[] = {
        {0, SW_SHOWNORMAL}, {1, SW_SHOWMINNOACTIVE}, {2, SW_SHOWMAXIMIZED}, {3, SW_SHOWNORMAL}};
    std::vector<kpack::FileEntryInput> entries;
    for (const auto& m : modes) {
        const std::string n = std::to_string(m.mode);
        kpack::FileEntryInput e = Entry("tool.exe", "Menu" + n + ".lnk", "A");
        e.strings[kDesktopShortcutName] = "Desk" + n + ".lnk";
        // The menu mode sits in the low bits and the desktop mode (mode ^ 3) above
        // kDesktopShowModeShift. Mode 1, for example, gives the menu SW_SHOWMINNOACTIVE and the
        // desktop mode 2, which is SW_SHOWMAXIMIZED.
        e.moreFlags = m.mode | (m.mode ^ 3) << kDesktopShowModeShift;
        e.iconIndex = 5;
        e.strings[kMenuArguments] = "/from #InstallDir#\\cfg";
        e.strings[kDesktopArguments] = m.mode ? "" : "-d";
        // Only mode 0 names a menu icon file; for the others the link falls back to the target
        // with index 5.
        e.strings[kMenuIconFile] = m.mode ? "" : "res\\menu.ico";
        e.strings[kDesktopIconFile] = m.mode == 1 ? "desk.ico" : "";
        entries.push_back(e);
    }
    Load(entries);
    CreateEntryShortcuts(nullptr);
    const std::string target = installFolder_ + "\\tool.exe";
    for (const auto& m : modes) {
        const std::string n = std::to_string(m.mode);
        const Link menu = ReadLink(Shell(CSIDL_PROGRAMS) + "\\A\\Menu" + n + ".lnk");
        ASSERT_TRUE(menu.loaded) << n;
        EXPECT_EQ(menu.showCommand, m.showCommand) << n;
        EXPECT_EQ(menu.arguments, "/from " + installFolder_ + "\\cfg") << "expanded";
        EXPECT_EQ(menu.iconFile, m.mode ? target : installFolder_ + "\\res\\menu.ico")
            << "the target's icon when only the index is given";
        EXPECT_EQ(menu.iconIndex, 5);

        const Link desk = ReadLink(Shell(CSIDL_DESKTOPDIRECTORY) + "\\Desk" + n + ".lnk");
        ASSERT_TRUE(desk.loaded) << n;
        // modes[m.mode ^ 3] is the show command expected for the desktop's mode.
        EXPECT_EQ(desk.showCommand, modes[m.mode ^ 3].showCommand) << n;
        EXPECT_EQ(desk.arguments, m.mode ? "" : "-d");
        // The desktop never takes the entry's icon index.
        EXPECT_EQ(desk.iconFile, m.mode == 1 ? installFolder_ + "\\desk.ico" : "") << n;
        EXPECT_EQ(desk.iconIndex, 0) << n;
    }
}

TEST_F(Shortcuts, AnEntryThatStaysInTheSetupFolderIsLinkedThere) {
    // With kStayInSetupFolder, the target resolves below the Media folder even though folderKind
    // names kWindowsFolder.
    kpack::FileEntryInput e = Entry("tools\\run.exe", "Run.lnk", "A", kStayInSetupFolder);
    e.strings[kMenuIconFile] = "run.ico";
    e.strings[kDesktopShortcutName] = "Run.lnk";
    e.strings[kDesktopIconFile] = "icons\\desk.ico";
    e.folderKind = kWindowsFolder;
    Load({e});
    CreateEntryShortcuts(nullptr);
    for (const std::string& path :
         {Shell(CSIDL_PROGRAMS) + "\\A\\Run.lnk", Shell(CSIDL_DESKTOPDIRECTORY) + "\\Run.lnk"}) {
        const Link link = ReadLink(path);
        ASSERT_TRUE(link.loaded) << path;
        EXPECT_EQ(link.target, setupFolder_ + "\\tools\\run.exe");
        EXPECT_EQ(link.workingFolder, setupFolder_ + "\\tools");
        // Only the prefix is checked: both the menu and the desktop icon file must resolve below
        // the setup folder.
        EXPECT_EQ(link.iconFile.rfind(setupFolder_ + "\\", 0), 0u) << link.iconFile;
    }
}

TEST_F(Shortcuts, FoldersThatCannotBeHadAreSkippedAndNotLogged) {
    // Programs lies below a file: no folder can be made there.
    const std::string blocker = scratch_.File("blocker");
    shell_.reset();
    std::map<int, std::string> folders = shellFolders_;
    folders[CSIDL_PROGRAMS] = blocker + "\\Programs";
    folders.erase(CSIDL_STARTMENU);
    // The map is copied, changed and given to a new fake shell, so the fixture's shellFolders_
    // keeps the original paths that Shell() returns.
    shell_.reset(new FakeShell(folders));

    kpack::FileEntryInput e =
        Entry("tool.exe", "Tool.lnk", "A;#Start Menu#;#Desktop#\\..\\Out;#Desktop#\\Made\\Here");
    Load({e, Entry("tool.exe", "..\\Escaped.lnk", "#Startup#")});
    const std::vector<uint8_t> log = RunWithLog();
    const std::string made = Shell(CSIDL_DESKTOPDIRECTORY) + "\\Made\\Here";
    // Of four folder elements only "Made\Here" succeeds (depth 1); the section starts at 17, the
    // length of "uninstaller bytes". The second entry's name climbs out of its folder and yields
    // no record.
    EXPECT_EQ(ParseSection(log, 17), (std::vector<Record>{{1, made, "Tool.lnk"}}));
    EXPECT_TRUE(ReadLink(made + "\\Tool.lnk").loaded);
    // The Desktop is scratch\Desktop, so "..\Out" would have landed directly in the scratch
    // folder.
    EXPECT_EQ(GetFileAttributesA((scratch_.path + "\\Out").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((scratch_.path + "\\Escaped.lnk").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(Shortcuts, NoSectionWithoutAShortcutForThisSystem) {
    // An entry with no menu name gets no shortcut, and an entry for Windows 95 only does not apply
    // here.
    kpack::FileEntryInput plain = Entry("plain.txt", "", "A");
    kpack::FileEntryInput foreign = Entry("old.exe", "Old.lnk", "A");
    foreign.flags = kOsWindows95;
    Load({plain, foreign});
    // Without a shortcut for this system the log keeps just its three bytes: no section header is
    // written.
    EXPECT_EQ(RunWithLog("abc").size(), 3u);
    EXPECT_EQ(GetFileAttributesA((Shell(CSIDL_PROGRAMS) + "\\A").c_str()), INVALID_FILE_ATTRIBUTES);

    // A shortcut for this system whose folder fails still opens an empty section.
    kpack::FileEntryInput failing = Entry("x.exe", "X.lnk", "..\\Out");
    Load({failing});
    // The folder "..\Out" is refused, yet the section is written with a count of zero at offset 3.
    EXPECT_EQ(ParseSection(RunWithLog("abc"), 3), std::vector<Record>{});
}

TEST_F(Shortcuts, ReadableManifestPlacesReachTheirFolders) {
    // Made so that BuildPackage finds the source the manifest names.
    const std::string source = scratch_.File("tool.exe");
    kpack::Manifest manifest = kpack::ParseManifest(R"(
[product]
name = "Placed"
[[variant]]
[[variant.file]]
source = "tool.exe"
destination = "bin/tool.exe"
menu-shortcut = { name = "Tool", folders = ["start-menu/Tools/Extra", "startup", "quick-launch",
                  "programs"], arguments = "-x", icon-index = 2, show = "maximized" }
desktop-shortcut = { name = "Tool on the desktop", all-users = true }
)",
                                                    scratch_.path, "kestrel.toml");
    fixture::WriteFile(setupFolder_ + "\\setup.exe",
                       kpack::PackageFileBytes(kpack::BuildPackage(manifest)));
    ASSERT_TRUE(run.LoadFile(setupFolder_ + "\\setup.exe"));
    strcpy(g_runState.installFolder, installFolder_.c_str());
    const std::vector<uint8_t> log = RunWithLog("");
    // The Programs record comes first although the manifest lists "programs" last; ".lnk" is added
    // to each name, and all-users puts the desktop link in the common desktop.
    EXPECT_EQ(ParseSection(log, 0),
              (std::vector<Record>{
                  {0, Shell(CSIDL_PROGRAMS), "Tool.lnk"},
                  {1, Shell(CSIDL_STARTMENU) + "\\Tools\\Extra", "Tool.lnk"},
                  {0, Shell(CSIDL_STARTUP), "Tool.lnk"},
                  {0, Shell(CSIDL_APPDATA) + kQuickLaunch, "Tool.lnk"},
                  {0, Shell(CSIDL_COMMON_DESKTOPDIRECTORY), "Tool on the desktop.lnk"},
              }));
    const Link link = ReadLink(Shell(CSIDL_STARTUP) + "\\Tool.lnk");
    EXPECT_EQ(link.target, installFolder_ + "\\bin\\tool.exe");
    EXPECT_EQ(link.arguments, "-x");
    EXPECT_EQ(link.iconIndex, 2);
    // The manifest's show = "maximized" arrives as SW_SHOWMAXIMIZED.
    EXPECT_EQ(link.showCommand, SW_SHOWMAXIMIZED);
}

// The prefix's own shell folders, once: the shell answers and the link lands.
TEST_F(Shortcuts, TheRealShellFoldersAreUsed) {
    // Without the fake shell the real folders are used; the process id keeps the names from
    // clashing with those of another run.
    shell_.reset();
    const std::string unique = "Kestrel Shortcut Test " + std::to_string(GetCurrentProcessId());
    Load({Entry("tool.exe", unique + ".lnk", unique + ";#Startup#"),
          Entry("tool.exe", unique + " shared.lnk", unique, kMenuAllUsers)});
    CreateEntryShortcuts(nullptr);
    const std::string programs = RealShellFolder(CSIDL_PROGRAMS) + "\\" + unique;
    const std::string common = RealShellFolder(CSIDL_COMMON_PROGRAMS) + "\\" + unique;
    const std::string startup = RealShellFolder(CSIDL_STARTUP) + "\\" + unique + ".lnk";
    // Leaves the last folder made, so the folders below can be removed afterwards.
    SetCurrentDirectoryA(TempFolder().c_str());
    // The results are taken before the clean-up and checked after it, so the files are removed
    // even when an expectation fails.
    const bool inPrograms = ReadLink(programs + "\\" + unique + ".lnk").loaded;
    const bool inCommon = ReadLink(common + "\\" + unique + " shared.lnk").loaded;
    const bool inStartup = ReadLink(startup).loaded;
    DeleteFileA((programs + "\\" + unique + ".lnk").c_str());
    DeleteFileA((common + "\\" + unique + " shared.lnk").c_str());
    DeleteFileA(startup.c_str());
    RemoveDirectoryA(programs.c_str());
    RemoveDirectoryA(common.c_str());
    EXPECT_TRUE(inPrograms) << programs;
    EXPECT_TRUE(inCommon) << common;
    EXPECT_TRUE(inStartup) << startup;
}

}  // namespace
