// Registry roots as package records and uninstall logs number them; the
// installer writes below them and the uninstaller removes from them.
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
