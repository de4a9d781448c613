/*
 * Maps root indexes to predefined keys; index 1 takes the default branch, the current user.
 */
#include "system/registry_roots.h"

HKEY RegistryRoot(uint32_t index) {
    switch (index) {
    case kRootClassesRoot: return HKEY_CLASSES_ROOT;
    case kRootLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRootUsers: return HKEY_USERS;
    default: return HKEY_CURRENT_USER;
    }
}
