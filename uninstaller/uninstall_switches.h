// The uninstaller's command line: "/S" removes silently (no question, no
// windows; the exit code tells the outcome), "/X" is how an installer runs
// the uninstaller of another variant before installing (silent as well, and
// the installer deletes the program itself afterwards). "/Q" is "/S" under the
// name the setup program's quiet switch has, and "/LOG=<file>" (quoted when
// it holds blanks) writes the same plain-text log as the setup program's.
//
// One more switch is the uninstaller's own: a program cannot delete its own
// file while it runs, so the uninstaller runs a copy of itself from the temp
// folder and tells it, with "/O", which file it stands for. The words after
// "/O" are two handle values the copy inherits (the original's process, and
// the pipe that takes the result back to it) and the original's path, quoted.
#pragma once
#include <stdint.h>

#include "base/run_state.h"

struct UninstallSwitches {
    bool silent;
    bool fromInstaller;        // "/X"
    bool known;                // false when a word is not a switch this uninstaller knows
    bool isCopy;               // "/O" was given: the fields below are set
    uint32_t originalProcess;  // inherited handle: waited for before the original is deleted
    uint32_t resultPipe;       // inherited handle: the exit code goes back through it
    char originalPath[kPathCapacity];
    char logPath[kPathCapacity];  // "/LOG=": "" when not given
};

// Reads the switches after the program's own name (quoted or not), letter
// case ignored. An unknown word, an "/O" that is not followed by two
// numbers and a quoted path that fits, or a "/LOG=" without a file name that
// fits, makes `known` false: the caller refuses to run rather than guess what
// was meant.
void ParseUninstallSwitches(const char* commandLine, UninstallSwitches* switches);

// The command line the original gives its copy at `copyPath`; the copy adds
// to the log at `logPath` when it is not empty. False when it does not fit
// `capacity` bytes.
bool FormatCopyCommandLine(char* out, uint32_t capacity, const char* copyPath, bool silent,
                           uint32_t originalProcess, uint32_t resultPipe, const char* originalPath,
                           const char* logPath);
