// The plain-text log that /LOG=<file> asks for: what a run did, line by line,
// for the administrator who has to find out why a silent run failed. Every
// line goes to the file as it is made, so that a run that is killed still
// leaves everything up to its last step. Without /LOG every call returns at
// once. It names files, keys and values, never the data written to them:
// those can hold what a user typed on a page.
#pragma once
#include <stdint.h>

// Opens `path`: a new log, or one added to when `append` (a copy of this
// program carrying on the same run). False when it cannot be opened.
bool OpenActivityLog(const char* path, bool append);
void CloseActivityLog();
bool ActivityLogIsOpen();

// The first lines of a program's part in the log: `program` and the command
// line it was started with, and the Windows version it runs on.
void LogProgramStart(const char* program);

// One line, formatted as wsprintf does (at most 1000 characters), with the
// local time before it and a line break after it.
void LogActivity(const char* format, ...);

// The same, followed by the system's own text for `code` when it is not 0.
void LogSystemFailure(uint32_t code, const char* format, ...);
