#include "shell/command_line.h"

#include "base/run_state.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSwitchStart(char c) { return c == '-' || c == '/'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// /S<path>: the path follows directly or after blanks, quoted (may hold blanks)
// or up to the next blank. Returns the position after the path.
const char* TakePackagePath(const char* p, RunState* run) {
    while (IsBlank(*p)) ++p;
    char* out = run->packagePath;
    unsigned kept = 0;
    if (*p == '"') {
        ++p;
        for (; *p && *p != '"'; ++p)
            if (kept < kPathCapacity - 1) out[kept++] = *p;
        if (*p == '"') ++p;
    } else {
        for (; *p && !IsBlank(*p); ++p)
            if (kept < kPathCapacity - 1) out[kept++] = *p;
    }
    out[kept] = 0;
    return p;
}
}  // namespace

void ParseCommandLine(const char* commandLine, RunState* run) {
    const char* p = commandLine;
    while (IsBlank(*p)) ++p;
    while (IsSwitchStart(*p)) {
        ++p;
        if (!*p) break;
        char letter = Upper(*p++);
        switch (letter) {
        case 'A': run->checkInstalled = true; break;
        case 'B': {
            int n = 0;
            if (IsDigit(*p)) {
                n = *p++ - '0';
                if (IsDigit(*p)) n = n * 10 + (*p++ - '0');
            }
            run->continuation = n;
            break;
        }
        case 'D':
            if (Upper(p[0]) == 'E' && Upper(p[1]) == 'L') run->deleteSelf = true;
            break;
        case 'F': run->registerKeptFiles = true; break;
        case 'N': run->launchChecked = false; break;
        case 'R':
            if (*p == 0 || IsBlank(*p)) run->continueOnDataError = true;
            break;
        case 'S':
            if (run->packagePath) p = TakePackagePath(p, run);
            break;
        case 'V': run->forceWizard = true; break;
        default: break;
        }
        // The rest of the word is skipped; a '-' or '/' inside it starts the next switch.
        while (*p && !IsBlank(*p) && !IsSwitchStart(*p)) ++p;
        while (IsBlank(*p)) ++p;
    }
}
