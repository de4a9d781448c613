// File destinations by folder kind, the in-use answers, the extension hook
// that may answer first, and the OS filter.
#include <shlobj.h>
#include <string.h>

#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "package/chunk_ids.h"
#include "package/setup_package.h"
#include "tests/support/package_fixture.h"
#include "tests/windows/package_model/model_fixture.h"
#include "tests/windows/test_support.h"
#include "tools/pack/file_list_record.h"

using namespace model;

namespace {

// Builds one packed file entry with the packing tool, so every test hands ResolveDestination the
// byte layout the installer reads. The menu folders and run arguments get fixed values that no
// test checks. The custom folder string is empty unless a test passes one.
kpack::Bytes Entry(uint32_t folderKind, const std::string& relativePath, uint32_t flags = 0,
                   const std::string& customFolder = "") {
    kpack::FileEntryInput in;
    in.folderKind = folderKind;
    in.flags = flags;
    in.strings[kRelativePath] = relativePath;
    in.strings[kMenuFolders] = "Menu;Sub";
    in.strings[kRunArguments] = "/quiet";
    in.strings[kCustomFolder] = customFolder;
    return kpack::BuildFileEntry(in);
}

// Every case starts with the install folder C:\Target and the setup program at D:\Media\setup.exe,
// so expected paths can be written out in full. The inherited TearDown restores the real shell
// lookup and detaches any hook library after each test.
class Destination : public ModelTest {
  protected:
    void SetUp() override {
        strcpy(g_runState.installFolder, "C:\\Target");
        strcpy(g_runState.packagePath, "D:\\Media\\setup.exe");
    }

    // Resolves `entry` and returns the destination; *result gets the answer.
    std::string Resolve(kpack::Bytes entry, int* result = nullptr) {
        // ResolveDestination writes into the global g_engine.destinationPath, which the next call
        // overwrites, so the string is copied out here. In these tests the return code is 0, or 1
        // for a file found in use. It is stored only when the caller asks for it.
        int r = ResolveDestination(entry.data());
        if (result) *result = r;
        return g_engine.destinationPath;
    }
};

// Which optional blocks come before the entry's strings depends on the flags, and so does the
// offset where the strings start. A wrong skip would show up as a garbled path in either check
// below.
TEST_F(Destination, StringsAreFoundAfterTheVersionBlockAndTheFileTimes) {
    struct Case {
        const char* label;
        uint32_t flags;
    } cases[] = {
        {"neither (offset 44)", 0},
        {"version block", kCompareVersion},
        {"file times", kHasFileTimes},
        {"both (offset 88)", kCompareVersion | kCompareLanguage | kHasFileTimes},
    };
    // Each flag set is resolved twice. The keep-structure kind uses the relative path whole. The
    // custom kind keeps only the file name under the custom folder, so sub\file.txt under
    // E:\Custom gives E:\Custom\file.txt.
    for (const Case& c : cases) {
        kpack::Bytes e = Entry(kInstallFolderKeep, "sub\\file.txt", c.flags);
        EXPECT_EQ(Resolve(e), "C:\\Target\\sub\\file.txt") << c.label;
        kpack::Bytes custom = Entry(kCustomFolderKind, "sub\\file.txt", c.flags, "E:\\Custom");
        EXPECT_EQ(Resolve(custom), "E:\\Custom\\file.txt") << c.label;
    }
}

// Install folder keep, documents and app data append the whole relative path. Every other kind
// appends only the file name. Kinds the resolver does not know (11 and 0xFFFFFFFF here) fall back
// to the install folder with the file name only.
TEST_F(Destination, EachFolderKindGivesItsBaseFolderAndPathPart) {
    const std::string win = WindowsFolder();
    struct Case {
        uint32_t kind;
        const char* relativePath;
        std::string expected;
    } cases[] = {
        {kInstallFolderKeep, "sub\\file.txt", "C:\\Target\\sub\\file.txt"},
        {kInstallFolderFlat, "sub\\file.txt", "C:\\Target\\file.txt"},
        {kInstallFolderKeep, "file.txt", "C:\\Target\\file.txt"},
        {kInstallFolderFlat, "file.txt", "C:\\Target\\file.txt"},
        {kWindowsFolder, "sub\\file.txt", win + "\\file.txt"},
        {kWindowsFolder, "file.txt", win + "\\file.txt"},
        {kFontsFolder, "sub\\kestrel-none.ttf",
         RealShellFolder(CSIDL_FONTS) + "\\kestrel-none.ttf"},
        {kDesktopFolder, "sub\\file.txt", RealShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\file.txt"},
        {kCommonDesktopFolder, "sub\\file.txt",
         RealShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\file.txt"},
        {kTempFolder, "sub\\file.txt", TempFolder() + "\\file.txt"},
        {kDocumentsFolder, "sub\\file.txt", RealShellFolder(CSIDL_PERSONAL) + "\\sub\\file.txt"},
        {kAppDataFolder, "sub\\file.txt", RealShellFolder(CSIDL_APPDATA) + "\\sub\\file.txt"},
        {11, "sub\\file.txt", "C:\\Target\\file.txt"},
        {0xFFFFFFFF, "sub\\file.txt", "C:\\Target\\file.txt"},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the call really wrote 0 and did not just leave the value
        // alone.
        int result = -1;
        EXPECT_EQ(Resolve(Entry(c.kind, c.relativePath), &result), c.expected) << "kind " << c.kind;
        EXPECT_EQ(result, 0) << "kind " << c.kind;
    }
    strcpy(g_runState.installFolder, "C:\\Target\\");  // no doubled backslash
    EXPECT_EQ(Resolve(Entry(kInstallFolderFlat, "a\\b.txt")), "C:\\Target\\b.txt");
}

// The entry stores the custom folder unexpanded, and it is expanded again on every call. Changing
// the install folder between two calls therefore moves the result. The trailing backslash after
// Plugins is dropped before the file name is added.
TEST_F(Destination, ACustomFolderIsExpandedAtEachResolution) {
    kpack::Bytes e = Entry(kCustomFolderKind, "sub\\file.txt", 0, "#InstallDir#\\Plugins\\");
    EXPECT_EQ(Resolve(e), "C:\\Target\\Plugins\\file.txt");
    strcpy(g_runState.installFolder, "D:\\Chosen");
    EXPECT_EQ(Resolve(e), "D:\\Chosen\\Plugins\\file.txt");
    EXPECT_EQ(Resolve(Entry(kCustomFolderKind, "f.txt", 0, "#Windows#")),
              WindowsFolder() + "\\f.txt");
}

// The stay-in-setup flag wins over every kind, including custom, shared and the unknown 42. The
// destination is the setup program's folder (D:\Media, from D:\Media\setup.exe) plus the whole
// relative path with its subfolder.
TEST_F(Destination, StayInSetupFolderResolvesBesideTheSetupProgramWhateverTheKind) {
    const uint32_t kinds[] = {
        kInstallFolderKeep, kWindowsFolder,    kSharedSystemFolder, kFontsFolder,
        kInstallFolderFlat, kCustomFolderKind, kAppDataFolder,      42};
    for (uint32_t kind : kinds) {
        int result = -1;
        EXPECT_EQ(Resolve(Entry(kind, "sub\\file.txt", kStayInSetupFolder, "E:\\Custom"), &result),
                  "D:\\Media\\sub\\file.txt")
            << "kind " << kind;
        EXPECT_EQ(result, 0);
    }
}

TEST_F(Destination, ASharedFileGoesWhereTheVersionServiceSays) {
    // Wine's placement of a shared file that does not exist yet: the system folder.
    int result = -1;
    EXPECT_EQ(Resolve(Entry(kSharedSystemFolder, "sub\\kestrel-shared-none.dll"), &result),
              SystemFolder() + "\\kestrel-shared-none.dll");
    EXPECT_EQ(result, 0);
}

TEST_F(Destination, ASharedFileHeldOpenIsInUse) {
    // The process id in the name keeps concurrent runs from using the same file in the real system
    // folder.
    const std::string path =
        SystemFolder() + "\\kestrel-shared-" + std::to_string(GetCurrentProcessId()) + ".dll";
    const std::string name = path.substr(path.rfind('\\') + 1);
    // Share mode 0 makes the open handle exclusive, and that is what the in-use check detects.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int held = -1;
    EXPECT_EQ(Resolve(Entry(kSharedSystemFolder, name), &held), path);
    CloseHandle(h);
    int released = -1;
    EXPECT_EQ(Resolve(Entry(kSharedSystemFolder, name), &released), path);
    DeleteFileA(path.c_str());
    // The path is the same in both states; only the code changes, from 1 while the handle is open
    // to 0 after it is closed.
    EXPECT_EQ(held, 1);
    EXPECT_EQ(released, 0);
}

TEST_F(Destination, AFontInUseIsReportedAndOtherKindsAreNotTested) {
    ScratchFolder fonts;
    FakeShell shell({{CSIDL_FONTS, fonts.path}});
    const std::string font = fonts.File("kestrel.ttf");
    int result = -1;
    EXPECT_EQ(Resolve(Entry(kFontsFolder, "fonts\\kestrel.ttf"), &result), font);
    EXPECT_EQ(result, 0);

    // A read handle with no sharing is enough for the font to count as in use.
    HANDLE h = CreateFileA(font.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Resolve(Entry(kFontsFolder, "kestrel.ttf"), &result), font);
    EXPECT_EQ(result, 1);
    strcpy(g_runState.installFolder, fonts.path.c_str());
    // The same held file reached through the install folder kind still gives 0.
    EXPECT_EQ(Resolve(Entry(kInstallFolderFlat, "kestrel.ttf"), &result), font);
    EXPECT_EQ(result, 0);  // only shared files and fonts are tested
    CloseHandle(h);
}

// With an empty fake shell the desktop and app-data lookups fail, and both fall back to the
// install folder. Each kind keeps its own path rule there: desktop keeps the file name only, app
// data keeps the subfolder.
TEST_F(Destination, AShellWithoutTheFolderLeavesTheInstallationFolder) {
    FakeShell shell({});
    EXPECT_EQ(Resolve(Entry(kDesktopFolder, "sub\\file.txt")), "C:\\Target\\file.txt");
    EXPECT_EQ(Resolve(Entry(kAppDataFolder, "sub\\file.txt")), "C:\\Target\\sub\\file.txt");
}

TEST_F(Destination, APathThatDoesNotFitGivesNoDestinationAndNoOverrun) {
    std::string folder = "C:\\" + std::string(240, 'f');
    strcpy(g_runState.installFolder, folder.c_str());
    // Sentinel bytes fill the destination buffer from kPathCapacity to its end. The two checks
    // after the loop show whether any case wrote beyond the path capacity.
    memset(g_engine.destinationPath + kPathCapacity, 'Z', kDestinationCapacity - kPathCapacity);
    struct Case {
        uint32_t kind;
        std::string relativePath;
        std::string expected;
    } cases[] = {
        {kInstallFolderFlat, "sub\\" + std::string(15, 'n'), folder + "\\" + std::string(15, 'n')},
        {kInstallFolderFlat, std::string(16, 'n'), ""},  // 259 characters plus one
        {kInstallFolderKeep, "sub\\" + std::string(15, 'n'), ""},
        {kCustomFolderKind, "x", ""},  // custom folder cut at 259
    };
    for (const Case& c : cases) {
        // Every case carries the long custom folder, but only the custom kind reads it.
        std::string custom = std::string(300, 'c');
        EXPECT_EQ(Resolve(Entry(c.kind, c.relativePath, 0, custom)), c.expected) << c.relativePath;
    }
    EXPECT_EQ(g_engine.destinationPath[kPathCapacity], 'Z');
    EXPECT_EQ(g_engine.destinationPath[kDestinationCapacity - 1], 'Z');
}

TEST_F(Destination, HooksAnswerTheirDefaultsWithoutALibraryOrAnExport) {
    // Hooks are numbered from 1, so index 0 of the table is padding. With no library, hooks 2 to 5
    // default to 1 and all the others to 0.
    const int32_t defaults[10] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    for (int number = 1; number <= 9; ++number)
        EXPECT_EQ(CallHook(number, nullptr), defaults[number]) << "hook " << number;
    // A module without exports behaves as no library at all.
    AttachHookLibrary(GetModuleHandleA(nullptr), nullptr);
    for (int number = 1; number <= 9; ++number)
        EXPECT_EQ(CallHook(number, nullptr), defaults[number]) << "hook " << number;
    // Resolution still goes the normal way after the export-less module is attached.
    EXPECT_EQ(Resolve(Entry(kInstallFolderKeep, "hooked.txt")), "C:\\Target\\hooked.txt");
}

TEST_F(Destination, TheDestinationHookAnswersBeforeEverythingElse) {
    const std::string library = wintest::BesideTest(KESTREL_TEST_HOOK_LIBRARY);
    HMODULE module = LoadLibraryA(library.c_str());
    ASSERT_NE(module, nullptr) << library;
    int context = 0;
    // The context pointer reaches every hook call unchanged. The library adds one to the int
    // behind it for each file it claims, so two claimed files leave 2.
    AttachHookLibrary(module, &context);

    ScratchFolder fonts;
    FakeShell shell({{CSIDL_FONTS, fonts.path}});
    const std::string font = fonts.File("hooked.ttf");
    HANDLE h = CreateFileA(font.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    int result = -1;
    // In use in the fonts folder, beside the setup program: the hook decides anyway.
    EXPECT_EQ(Resolve(Entry(kFontsFolder, "hooked.ttf"), &result), "C:\\Hooked\\hooked.ttf");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Resolve(Entry(kFontsFolder, "hooked.ttf", kStayInSetupFolder)),
              "C:\\Hooked\\hooked.ttf");
    EXPECT_EQ(context, 2);
    // Files the hook declines resolve as usual.
    EXPECT_EQ(Resolve(Entry(kInstallFolderKeep, "sub\\file.txt")), "C:\\Target\\sub\\file.txt");
    CloseHandle(h);
    // Detaching before FreeLibrary means no hook pointer into the unloaded module is left behind.
    AttachHookLibrary(nullptr, nullptr);
    FreeLibrary(module);
}

TEST_F(Destination, AFolderTheLibraryWritesIsKeptWithoutTrailingBackslashes) {
    const std::string library = wintest::BesideTest(KESTREL_TEST_HOOK_LIBRARY);
    HMODULE module = LoadLibraryA(library.c_str());
    ASSERT_NE(module, nullptr) << library;
    // The install folder buffer itself becomes the context, so the folder-check hook writes
    // C:\Hooked followed by two backslashes straight into g_runState.installFolder. After the call
    // both backslashes are gone, and the next resolution uses the new folder.
    AttachHookLibrary(module, g_runState.installFolder);
    EXPECT_EQ(CallHook(kHookFolderCheck, nullptr), 0);
    EXPECT_STREQ(g_runState.installFolder, "C:\\Hooked");
    EXPECT_EQ(Resolve(Entry(kInstallFolderKeep, "file.txt")), "C:\\Hooked\\file.txt");
    AttachHookLibrary(nullptr, nullptr);
    FreeLibrary(module);
}

TEST_F(Destination, AnEmptyListHasNoEntries) {
    fixture::PackageBuilder b = fixture::MinimalPackage();
    b.Chunk(kChunkFileList, kpack::BuildFileList({}));
    // An empty file list still loads. The entry count is 0 and EntryAt(0, 0) returns null.
    ASSERT_TRUE(run.Load(b.Build()));
    strcpy(g_engine.destinationPath, "untouched");
    EXPECT_EQ(g_package.entryCount, 0u);
    EXPECT_EQ(EntryAt(0, 0), nullptr);
    uint32_t walked = 0;
    FileEntry* e = g_package.firstEntry;
    // The walk is bounded by entryCount, so with an empty list ResolveDestination is never called
    // and the buffer keeps its marker.
    for (uint32_t i = 0; i < g_package.entryCount; ++i, e = NextEntry(e)) {
        ResolveDestination(e);
        ++walked;
    }
    EXPECT_EQ(walked, 0u);
    EXPECT_STREQ(g_engine.destinationPath, "untouched");
}

// An entry applies when its OS bits share a bit with the running system's mask. kOsAll matches
// every system, and a single-system flag matches only that system. Behavior flags such as in-use
// and self-register do not count: combined with an OS bit they do not disturb the match, and on
// their own, or with flags 0, nothing matches.
TEST_F(Destination, TheOsFilterMatchesTheRunningSystemsBit) {
    struct Case {
        uint32_t flags;
        uint32_t osMask;
        bool expected;
    } cases[] = {
        {kOsAll, kOsMaskWindows95, true},
        {kOsAll, kOsMaskWindowsXp, true},
        {kOsWindowsXp, kOsMaskWindowsXp, true},
        {kOsWindowsXp, kOsMaskWindows2000, false},
        {kOsWindows95 | kOsWindows98, kOsMaskWindowsMe, false},
        {kOsWindows95 | kOsWindows98, kOsMaskWindows98, true},
        {kOsWindowsNt4 | kCheckInUse | kSelfRegister, kOsMaskNt4, true},
        {kCheckInUse | kSelfRegister | kStayInSetupFolder, kOsMaskWindowsXp, false},
        {0, kOsMaskWindowsXp, false},
    };
    for (const Case& c : cases) {
        // osMask is global run state, so it is set before each case's entry is checked.
        g_runState.osMask = c.osMask;
        kpack::Bytes e = Entry(kInstallFolderKeep, "f.txt", c.flags);
        EXPECT_EQ(IsEntryForThisSystem(e.data()), c.expected)
            << std::hex << c.flags << " on " << c.osMask;
    }
}

}  // namespace
