// Renaming a file through the handle that wrote it. Renaming by path makes the
// system open the file a second time; through the handle it is one request,
// and the name that is moved is certainly the file this handle wrote.
#pragma once
#include <windows.h>

enum RenameResult { kRenamed, kRenameNameTaken, kRenameNotDone };

// Gives the file open as `file` (opened with DELETE access) the full path
// `destination` on the same volume, never replacing an existing file.
// kRenameNameTaken when something exists at `destination`; kRenameNotDone
// when the system offers no such rename (the 9x family) or on any other
// failure. The caller then goes the way by path.
RenameResult RenameOpenFile(HANDLE file, const char* destination);
