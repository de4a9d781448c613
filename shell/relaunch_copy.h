// A copy of the installer program in the temp folder, started now (from
// removable media) or after the next restart.
#pragma once

// Copies the installer program to the temp folder and starts it with the
// package on the medium named (from removable media), or copies it with the
// package's chunks and registers it to run after the restart. False when the
// copy was not made, started or registered; no copy is left then.
bool RelaunchFromTemp(int showCommand, bool afterRestart);

// Starts a command line; true when the program started.
typedef bool (*StartProgramFn)(const char* commandLine, int showCommand);
// RelaunchFromTemp with the program to copy and the way to start it given, so
// that a test can stand in for the running program and for the start.
bool RelaunchCopy(const char* program, int showCommand, bool afterRestart, StartProgramFn start);
