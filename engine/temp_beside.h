// Names of this installer's own beside a destination: "<name>.$$A", its last
// letter raised while a name is taken. New files are written under such a name
// and moved into place only after their check; an old file that must make
// room is moved aside under one, so that it can be put back.
#pragma once
#include <windows.h>

// Creates the temp file for `destination` under the first free name, which it
// leaves in `temp` (260 bytes); returns the open handle (write access, on the
// NT family with the right to rename it too; no sharing). A name of the pattern that holds a file
// nobody has open, and that no waiting file of this run owns, is a leftover of an interrupted run:
// it is removed and the name taken. INVALID_HANDLE_VALUE when no name can be formed or created;
// `temp` is then empty.
HANDLE CreateTempBeside(const char* destination, char* temp);

// Renames `path` to the first free name of the pattern, left in `aside` (260
// bytes). False, with the system's error, when it cannot be moved.
bool MoveAside(const char* path, char* aside);
