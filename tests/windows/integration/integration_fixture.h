// Shared pieces of the system-integration tests: the helper programs and
// libraries built beside the test program, a registry whose
// HKEY_LOCAL_MACHINE is a scratch key for this process (fonts list, shared
// counts, RunOnce), and the lines the helpers record.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/windows/engine/engine_fixture.h"
#include "tests/windows/package_model/model_fixture.h"

namespace integrationtest {

// A file built beside the test program.
std::string BesideTest(const char* name);

// HKEY_LOCAL_MACHINE of this process is a scratch key while it lives, holding
// the keys the system has and the runtime opens but never creates.
struct ScratchMachine {
    ScratchMachine();
    model::MachineKeyOverride machine;
    // Creates `subkey` below the scratch machine key.
    void CreateKey(const std::string& subkey) const;
    bool HasKey(const std::string& subkey) const;
    // The values of `subkey` (name -> data as text; DWORDs in decimal).
    std::vector<std::pair<std::string, std::string>> Values(const std::string& subkey) const;
    // The type and size of one value; false when it is missing.
    bool ValueInfo(const std::string& subkey, const std::string& name, DWORD* type,
                   DWORD* size) const;
    void SetDword(const std::string& subkey, const std::string& name, DWORD value,
                  DWORD type = REG_DWORD) const;
};

extern const char kRunOnceKey[];
extern const char kSharedDllsKey[];
extern const char kNtFontsKey[];
extern const char k9xFontsKey[];

// A log file that the helper programs and libraries append to, named to them
// by an environment variable of this process (inherited by the programs it
// starts); deleted when the object goes.
struct RecordLog {
    explicit RecordLog(const char* variable);
    ~RecordLog();
    std::string path;
    std::vector<std::string> Lines() const;
    const char* variable;
};

// Waits until no launch recorder is running any more, so that every line of
// the programs started so far is in the log.
void WaitForRecorders();

}  // namespace integrationtest
