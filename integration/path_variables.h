// Path variables: "#Name#" tokens in package texts that stand for folders and
// values known only on the target machine ("#InstallDir#", "#Windows#",
// "#AppData#", "#Date#" ...), and the shell-folder lookup behind them.
#pragma once
#include <stdint.h>

enum : uint32_t {
    // Each expansion builds its result in a work area of this size. A result
    // longer than kExpansionAreaSize - 1 characters is cut there (the returned
    // length still counts all of it).
    kExpansionAreaSize = 65500,
};

// Expands every token of `source` and returns the length of the complete
// expansion (without terminator), whatever `capacity` is. At most capacity - 1
// characters are written to `destination`, always terminated when capacity is
// not 0. `destination` may be null (the call only measures) and may be the same
// buffer as `source`. Unlisted tokens vanish; a listed token whose value cannot
// be obtained stays as it is; a lone '#' pairs with the next '#' in the text.
uint32_t ExpandVariables(char* destination, const char* source, uint32_t capacity);

// `work` holds one token (both '#' included) and its terminator and offers at
// least 260 bytes; it is overwritten with the token's value (at most 259
// characters), or left as it is when a listed token has no value here.
void VariableValue(char* work);

// Every shell-folder lookup of the runtime (tokens and file destinations) goes
// through this pointer, which starts as ShellFolderPath. Tests replace it to
// see the fallbacks of a system whose shell lacks a folder.
typedef bool (*ShellFolderLookup)(int csidl, char* buffer);
extern ShellFolderLookup g_shellFolderLookup;
