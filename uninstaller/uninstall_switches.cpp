#include "uninstaller/uninstall_switches.h"

namespace {

const char* SkipSpaces(const char* at) {
    while (*at == ' ' || *at == '\t') ++at;
    return at;
}

const char* SkipProgramName(const char* at) {
    at = SkipSpaces(at);
    if (*at == '"') {
        ++at;
        while (*at && *at != '"') ++at;
        return *at ? at + 1 : at;
    }
    while (*at && *at != ' ' && *at != '\t') ++at;
    return at;
}

bool IsWordEnd(char c) { return c == 0 || c == ' ' || c == '\t'; }

}  // namespace

UninstallSwitches ParseUninstallSwitches(const char* commandLine) {
    UninstallSwitches s = {false, true};
    const char* at = SkipSpaces(SkipProgramName(commandLine));
    while (*at) {
        const char letter = static_cast<char>(at[1] | 0x20);
        if (at[0] == '/' && (letter == 's' || letter == 'x') && IsWordEnd(at[2])) {
            s.silent = true;
            at += 2;
        } else {
            s.known = false;
            return s;
        }
        at = SkipSpaces(at);
    }
    return s;
}
