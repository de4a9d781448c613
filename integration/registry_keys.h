// Registry roots as the package names them, and the small reads that several
// steps share.
#pragma once
#include <windows.h>
#include <stdint.h>

// The root index of package records: 0 classes, 1 current user, 2 local
// machine, 3 users; any other index means the current user.
enum RegistryRootIndex : uint32_t {
    kRootClassesRoot = 0,
    kRootCurrentUser = 1,
    kRootLocalMachine = 2,
    kRootUsers = 3,
};
HKEY RegistryRoot(uint32_t index);

// Reads the default value of `path` below `root` into `buffer` (MAX_PATH
// bytes, always terminated). Returns the error of opening the key, else 0; a
// value that cannot be read leaves the buffer empty.
LONG ReadDefaultValue(HKEY root, const char* path, char* buffer);
