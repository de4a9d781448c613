#include "shell/command_line.h"

#include "base/run_state.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSwitchStart(char c) { return c == '-' || c == '/'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where an unquoted value ends.
enum ValueEnd {
    kAtBlank,       // /S, /LOG=: file names, as /S has always taken them
    kAtNextSwitch,  // /D=: folder names hold blanks, so only " /" ends one
};

bool EndsValue(const char* p, ValueEnd end) {
    if (!IsBlank(*p)) return false;
    if (end == kAtBlank) return true;
    while (IsBlank(*p)) ++p;
    return *p == '/' || *p == 0;
}

// A path that follows a switch: quoted (may hold blanks, ends at the closing
// quote or the end of the line) or unquoted up to `end`. At most 259
// characters are kept in `out`; `*tooLong` tells whether more were given.
// Returns the position after the path.
const char* TakePath(const char* p, char* out, ValueEnd end, bool* tooLong) {
    unsigned kept = 0;
    bool cut = false;
    if (*p == '"') {
        ++p;
        for (; *p && *p != '"'; ++p) {
            if (kept < kPathCapacity - 1)
                out[kept++] = *p;
            else
                cut = true;
        }
        if (*p == '"') ++p;
    } else {
        for (; *p && !EndsValue(p, end); ++p) {
            if (kept < kPathCapacity - 1)
                out[kept++] = *p;
            else
                cut = true;
        }
    }
    out[kept] = 0;
    if (tooLong) *tooLong = cut;
    return p;
}

// `p` starts with `word` (upper case), letter case ignored.
bool StartsWithWord(const char* p, const char* word) {
    for (; *word; ++p, ++word)
        if (Upper(*p) != *word) return false;
    return true;
}

// /D=<folder> and /LOG=<file>: a value that does not fit refuses the run.
const char* TakeSwitchPath(const char* p, char* out, ValueEnd end, RunState* run) {
    bool tooLong = false;
    p = TakePath(p, out, end, &tooLong);
    if (tooLong) run->switchTooLong = true;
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
            if (Upper(p[0]) == 'E' && Upper(p[1]) == 'L')
                run->deleteSelf = true;
            else if (p[0] == '=')
                p = TakeSwitchPath(p + 1, run->folderSwitch, kAtNextSwitch, run);
            break;
        case 'F': run->registerKeptFiles = true; break;
        case 'L':
            if (StartsWithWord(p, "OG=")) p = TakeSwitchPath(p + 3, run->logPath, kAtBlank, run);
            break;
        case 'N': run->launchChecked = false; break;
        case 'Q': run->quiet = true; break;
        case 'R':
            if (*p == 0 || IsBlank(*p)) run->continueOnDataError = true;
            break;
        case 'S':
            if (run->packagePath) {
                while (IsBlank(*p)) ++p;
                p = TakePath(p, run->packagePath, kAtBlank, nullptr);
            }
            break;
        case 'V': run->forceWizard = true; break;
        default: break;
        }
        // The rest of the word is skipped; a '-' or '/' inside it starts the next switch.
        while (*p && !IsBlank(*p) && !IsSwitchStart(*p)) ++p;
        while (IsBlank(*p)) ++p;
    }
}
