// Component registration and shared-use counts: a library's own entry points
// (and a fault inside one), registrations stored for the next start, registry
// files imported with regedit, and the counts of shared files.
#include <map>

#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/run_installation.h"
#include "system/dll_registration.h"
#include "system/shared_count.h"
#include "tests/windows/integration/integration_fixture.h"

using namespace integrationtest;
using enginetest::Bytes;
using enginetest::ReadBytes;

namespace {

// Both libraries are looked for beside the test executable through BesideTest.
const char kLibrary[] = "kestrel-registration.dll";
const char kFaultingLibrary[] = "kestrel-faulting-registration.dll";

class ComponentTest : public enginetest::EngineTest {
  protected:
    // The record log is given the environment variable name; its Lines() are what the registration
    // libraries recorded, in call order.
    RecordLog log_{"KESTREL_REGISTRATION_LOG"};
    ScratchMachine registry_;
};

TEST_F(ComponentTest, TheEntryPointsAreCalledAndAFaultInsideOneIsContained) {
    const std::string library = BesideTest(kLibrary);
    const std::string faulting = BesideTest(kFaultingLibrary);
    // The error mode is set to 0 here so that the check after the calls shows the mode was put
    // back.
    SetErrorMode(0);
    CallDllRegistration(library.c_str(), true);
    CallDllRegistration(faulting.c_str(), true);  // writes through a null pointer
    CallDllRegistration(faulting.c_str(), true);  // and again: the guard is whole
    CallDllRegistration(library.c_str(), false);
    // A missing file and a library without the entry points add no log line; the expected list
    // holds only the four calls made on the two test libraries.
    CallDllRegistration((folder_ + "missing.dll").c_str(), true);
    CallDllRegistration("version.dll", true);  // a library without the entry points
    EXPECT_EQ(log_.Lines(),
              (std::vector<std::string>{"register " + library, "register " + faulting,
                                        "register " + faulting, "unregister " + library}));
    EXPECT_EQ(SetErrorMode(0), 0u) << "the error mode is given back";
    // The thread goes on with a sound stack and handler chain: a fault of its
    // own is still handled by the system as before.
    EXPECT_EQ(IsBadWritePtr(nullptr, 4), TRUE);
}

// Installs `component` (self-registering, `moreFlags`) over an old copy of
// the registration library, optionally held open so that it is replaced only
// at the next restart.
struct ComponentCase {
    const char* name;
    uint32_t moreFlags;
    bool inUse;
};

class RegistrationTest : public ComponentTest {
  protected:
    // The old copy of the registration library is put at the destination before the run, so the
    // install replaces an existing file. Opening it with read-only sharing keeps the installer
    // from replacing it now; the handle is closed only after the run.
    void Install(const ComponentCase& c, const Bytes& content) {
        enginetest::Product product(folder_);
        kpack::FileEntryInput& e = product.Add(c.name, content);
        e.flags |= kSelfRegister;
        e.moreFlags = c.moreFlags;
        Load(product);
        CreateDirectoryA(folder_.c_str(), nullptr);
        destination_ = folder_ + c.name;
        CopyFileA(BesideTest(kLibrary).c_str(), destination_.c_str(), FALSE);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.inUse)
            held = CreateFileA(destination_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        RunInstallation();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    }
    std::string destination_;
};

TEST_F(RegistrationTest, AReplacedLibraryIsUnregisteredThenRegisteredAgain) {
    Install({"now.dll", 0, false}, ReadBytes(BesideTest(kLibrary)));
    EXPECT_EQ(g_engine.errorState, 0);
    // An existing file replaced in place: the old copy is unregistered before the new one is
    // registered, and nothing is left for RunOnce.
    EXPECT_EQ(Status(0), kStatusUpdated);
    EXPECT_EQ(log_.Lines(),
              (std::vector<std::string>{"unregister " + destination_, "register " + destination_}));
    EXPECT_TRUE(registry_.Values(kRunOnceKey).empty());
}

TEST_F(RegistrationTest, ALibraryInUseIsRegisteredAtTheNextStartUnderTheNextFreeName) {
    // VellLaunch000 and 001 are taken, so the stored registration must get the next free number,
    // 002, and leave the others alone.
    registry_.machine.scratch.SetString(kRunOnceKey, "VellLaunch000", "someone else");
    registry_.machine.scratch.SetString(kRunOnceKey, "VellLaunch001", "someone else");
    Install({"later.dll", 0, true}, ReadBytes(BesideTest(kLibrary)));
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(Status(0), kStatusAtRestart);
    EXPECT_EQ(g_runState.restartState, 1);
    // Only the old copy's unregistration runs now, since the file is still held.
    EXPECT_EQ(log_.Lines(), std::vector<std::string>{"unregister " + destination_})
        << "the old version goes now, the new one comes at the restart";
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(registry_.Values(kRunOnceKey),
              (Values{{"VellLaunch000", "someone else"},
                      {"VellLaunch001", "someone else"},
                      {"VellLaunch002", "regsvr32 /s \"" + destination_ + "\""}}));
    DWORD type = 0, size = 0;
    ASSERT_TRUE(registry_.ValueInfo(kRunOnceKey, "VellLaunch002", &type, &size));
    EXPECT_EQ(type, DWORD{REG_SZ});
}

// A held type library is stored as a regtlib command; with no names taken it gets 000.
TEST_F(RegistrationTest, ATypeLibraryForTheNextStartIsStoredForRegtlib) {
    Install({"types.tlb", kTypeLibrary, true}, Bytes{'t', 'l', 'b'});
    EXPECT_EQ(g_engine.errorState, 0);
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(registry_.Values(kRunOnceKey),
              (Values{{"VellLaunch000", "regtlib -q \"" + destination_ + "\""}}));
    EXPECT_TRUE(log_.Lines().empty()) << "a type library has no entry points to call";
}

// With %3.3d the names run from VellLaunch000 to VellLaunch099, so every number is taken and the
// deferred registration has nowhere to go.
TEST_F(RegistrationTest, ARegistrationThatCannotBeStoredFailsTheInstallationWithError22) {
    for (int i = 0; i < 100; ++i) {
        char name[16];
        wsprintfA(name, "VellLaunch%3.3d", i);
        registry_.machine.scratch.SetString(kRunOnceKey, name, "taken");
    }
    Install({"blocked.dll", 0, true}, ReadBytes(BesideTest(kLibrary)));
    EXPECT_EQ(g_engine.errorState, 22);
    EXPECT_EQ(std::string(g_engine.errorDetail), destination_);
    EXPECT_TRUE(log_.Lines().empty()) << "the old version keeps its registration";
    // No file whose name contains ".$$" may stay in the product folder after the failure.
    for (const std::string& name : enginetest::Names(folder_))
        EXPECT_EQ(name.find(".$$"), std::string::npos) << name;
}

// A unique key of the current user, which the registry file fills.
struct ImportedKey {
    // The process id keeps the key unique; the destructor removes the whole tree even when a check
    // fails.
    std::string path = "Software\\KestrelTests\\imported-" + std::to_string(GetCurrentProcessId());
    ~ImportedKey() { RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()); }
    // One byte is held back from the size so the text stays terminated; a missing key gives "".
    std::string Value() const {
        char data[64] = {};
        DWORD size = sizeof data - 1;
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "";
        RegQueryValueExA(key, "Imported", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return data;
    }
};

TEST_F(RegistrationTest, ARegistryFileIsImportedWithRegedit) {
    ImportedKey key;
    const std::string text =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + key.path + "]\r\n\"Imported\"=\"yes\"\r\n\r\n";
    Install({"settings.reg", kRegistryFile, false}, Bytes(text.begin(), text.end()));
    EXPECT_EQ(g_engine.errorState, 0);
    EXPECT_EQ(key.Value(), "yes");
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ComponentTest, SharedCountsRiseByOneAndStartAtOne) {
    // The shared list is created first, because a missing list is never created (see the last
    // test).
    registry_.CreateKey(kSharedDllsKey);
    enginetest::Product product(folder_);
    const struct {
        const char* name;
        uint32_t folderKind;
        uint32_t flags;
        // before and after tell the count on entry and the one expected after the run. A binary
        // count still rises by one and keeps its type. kept.dll is counted even though the
        // existing file stays. A keep-kind folder or an unshared file gets no value.
        DWORD before;  // 0: no value
        DWORD type;
        const char* after;  // null: no value
    } cases[] = {
        {"new.dll", kInstallFolderFlat, kSharedCount, 0, REG_DWORD, "1"},
        {"three.dll", kInstallFolderFlat, kSharedCount, 3, REG_DWORD, "4"},
        {"binary.dll", kInstallFolderFlat, kSharedCount, 7, REG_BINARY, "8"},
        {"deferred.dll", kInstallFolderFlat, kSharedCount | kSelfRegister, 0, REG_DWORD, "1"},
        {"kept.dll", kInstallFolderFlat, kSharedCount | kOnlyIfAbsent, 5, REG_DWORD, "6"},
        {"install-folder.dll", kInstallFolderKeep, kSharedCount, 0, REG_DWORD, nullptr},
        {"not-shared.dll", kInstallFolderFlat, 0, 0, REG_DWORD, nullptr},
    };
    for (const auto& c : cases) {
        kpack::FileEntryInput& e = product.Add(c.name, enginetest::Content(c.name));
        e.folderKind = c.folderKind;
        e.flags |= c.flags;
        // The count values are named by the file's full destination path.
        if (c.before) registry_.SetDword(kSharedDllsKey, folder_ + c.name, c.before, c.type);
    }
    CreateDirectoryA(folder_.c_str(), nullptr);
    // kept.dll exists before the run, so only-if-absent leaves the file as it is, yet its count
    // still rises from 5 to 6.
    fixture::WriteFile(folder_ + "kept.dll", enginetest::Content("there already"));
    Load(product);
    RunInstallation();
    ASSERT_EQ(g_engine.errorState, 0);
    std::map<std::string, std::string> values;
    for (const auto& [name, data] : registry_.Values(kSharedDllsKey)) values[name] = data;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = values.find(folder_ + c.name);
        if (!c.after) {
            EXPECT_EQ(found, values.end());
            continue;
        }
        ASSERT_NE(found, values.end());
        EXPECT_EQ(found->second, c.after);
        DWORD type = 0, size = 0;
        registry_.ValueInfo(kSharedDllsKey, folder_ + c.name, &type, &size);
        EXPECT_EQ(type, c.type) << "the count keeps its type";
    }
}

TEST_F(ComponentTest, AMissingSharedListIsNotCreated) {
    // Raising a count without the shared list leaves the list absent.
    IncrementSharedCount("C:\\somewhere\\shared.dll");
    EXPECT_FALSE(registry_.HasKey(kSharedDllsKey));
}

}  // namespace
