// The installer's side of the activity log (/LOG=<file>): what the run starts
// from and how it ended. The steps between log themselves.
#pragma once

// Opens the log that /LOG= names (nothing to do without it) and writes the
// command line, the Windows version and where the package is read from. A
// copy of this program that carries the same run on (/DEL) adds to the file.
// False when the file cannot be opened: an administrator who asked for a log
// gets one, or the run does not happen.
bool StartRunLog();

// The outcome, with the message the user would have been shown, and the exit
// code; then the log is closed.
void EndRunLog(int exitCode);
