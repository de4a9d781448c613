/*
 * Implements the integration helpers: registry reads and writes below the scratch key that
 * ScratchMachine's MachineKeyOverride supplies, a RecordLog whose path reaches helper programs
 * through an environment variable, and a wait for launch recorder processes. Every ScratchMachine
 * method opens its keys relative to machine.scratch.key. A RecordLog must exist before the helpers
 * start, since they inherit the variable then, and WaitForRecorders should come before Lines so
 * the log holds every line.
 */
#include "tests/windows/integration/integration_fixture.h"

#include <tlhelp32.h>

#include <fstream>
#include <sstream>

#include "tests/windows/test_support.h"

namespace integrationtest {

// Paths below the machine key; tests create them under the scratch key when a case needs them.
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kNtFontsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char k9xFontsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";

std::string BesideTest(const char* name) { return wintest::BesideTest(name); }

ScratchMachine::ScratchMachine() {
    // An EXPECT rather than an ASSERT, so the test goes on and the later registry checks report
    // the failure too.
    EXPECT_TRUE(machine.active) << "HKEY_LOCAL_MACHINE could not be redirected";
}

void ScratchMachine::CreateKey(const std::string& subkey) const {
    HKEY key;
    // In a void helper, a failed ASSERT returns only from this function, not from the calling
    // test.
    ASSERT_EQ(RegCreateKeyExA(machine.scratch.key, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

bool ScratchMachine::HasKey(const std::string& subkey) const {
    HKEY key;
    if (RegOpenKeyExA(machine.scratch.key, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::pair<std::string, std::string>> ScratchMachine::Values(
    const std::string& subkey) const {
    std::vector<std::pair<std::string, std::string>> out;
    HKEY key;
    if (RegOpenKeyExA(machine.scratch.key, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    // The loop stops at the first error: at the end of the values, or early at a name or value
    // longer than the 1024-byte buffers.
    for (DWORD i = 0;; ++i) {
        char name[1024];
        BYTE data[1024] = {};
        // One byte is held back and the buffer is zeroed, so a string filling the buffer still
        // ends in a NUL.
        DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS)
            break;
        std::string text;
        if (type == REG_DWORD || type == REG_BINARY) {
            DWORD value = 0;
            // At most four bytes are copied in host order, so a REG_DWORD of 5 reads as "5" and a
            // shorter binary value is zero-extended.
            memcpy(&value, data, dataSize < 4 ? dataSize : 4);
            text = std::to_string(value);
        } else {
            // Text stops at the first NUL, so a multi-string value yields only its first string.
            text = reinterpret_cast<char*>(data);
        }
        out.emplace_back(name, text);
    }
    RegCloseKey(key);
    return out;
}

bool ScratchMachine::ValueInfo(const std::string& subkey, const std::string& name, DWORD* type,
                               DWORD* size) const {
    HKEY key;
    if (RegOpenKeyExA(machine.scratch.key, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // A null data buffer asks only for the type and size.
    bool found = RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void ScratchMachine::SetDword(const std::string& subkey, const std::string& name, DWORD value,
                              DWORD type) const {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(machine.scratch.key, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Always four bytes, whatever `type` says, and the result is not checked.
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

RecordLog::RecordLog(const char* variable_)
    : path(fixture::TempFileName("record-log")), variable(variable_) {
    // Removes any leftover file, so the log starts empty.
    DeleteFileA(path.c_str());
    // Set on this process so the programs it starts afterwards inherit it.
    SetEnvironmentVariableA(variable, path.c_str());
}

RecordLog::~RecordLog() {
    SetEnvironmentVariableA(variable, nullptr);
    DeleteFileA(path.c_str());
}

std::vector<std::string> RecordLog::Lines() const {
    // Binary mode keeps the CR, which is stripped by hand; empty lines are dropped.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

namespace {
// True for the exact recorder name (any case) or any executable name containing "-rec"
// (case-sensitive); a failed snapshot counts as none running.
bool RecorderRunning() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = Process32First(snapshot, &entry); more && !running;
         more = Process32Next(snapshot, &entry))
        running = lstrcmpiA(entry.szExeFile, "kestrel-launch-recorder.exe") == 0 ||
                  strstr(entry.szExeFile, "-rec") != nullptr;
    CloseHandle(snapshot);
    return running;
}
}  // namespace

void WaitForRecorders() {
    // Bounded only against a hang; the condition decides.
    for (int i = 0; i < 3000 && RecorderRunning(); ++i) Sleep(10);
}

}  // namespace integrationtest
