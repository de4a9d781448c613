// The uninstaller's command line: "/S" removes silently (no question, no
// windows; the exit code tells the outcome), "/X" is how an installer runs
// the uninstaller of another variant before installing (silent as well).
#pragma once

struct UninstallSwitches {
    bool silent;
    bool known;  // false when a word is not a switch this uninstaller knows
};

// Reads the switches after the program's own name (quoted or not), letter
// case ignored. An unknown word makes `known` false: the caller refuses to
// run rather than guess what was meant.
UninstallSwitches ParseUninstallSwitches(const char* commandLine);
