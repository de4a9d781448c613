// Undoing the registry values and INI entries that an installation set, as
// the removal list of its variant's uninstall data names them.
#pragma once

#include "package/uninstall_log_reader.h"
#include "uninstaller/own_file.h"

// Removes the value, the key when it is left empty, or the INI entry that
// `item` names (an item of kind kRemoveRegistryValue, kRemoveEmptyKey or
// kRemoveIniEntry; an INI section goes with its last key). False when it is
// still there afterwards; something already gone, or a key that still holds
// anything, counts as done.
bool RemoveListedItem(const RemovalItem& item, const OwnFile& own);

// True when `item` (of the kinds above) lies under one of the product's
// names, the names it is registered under with `ownPath` as its uninstaller:
// a registry key with such a name as one of its parts, or an INI file in the
// installation folder (".\...") or named after the product ("name.ini").
bool IsUnderProductsNames(const RemovalItem& item, const char* ownPath);
