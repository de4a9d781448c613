// The product's entry in Windows' list of programs that can be removed. The
// uninstaller does not need the product's name to find it: the entry to remove
// is the one whose "UninstallString" starts this very file, so that another
// product's entry is never touched, and an add-on that extended this
// uninstaller goes with it. Both lists are searched: the machine's, and the
// user's, where a product installed for one user only is registered.
#pragma once
#include <stdint.h>

// Copies the "DisplayName" of the first entry that names `ownPath` into
// `name` (`capacity` bytes); false, with `name` empty, when there is none.
bool FindRegisteredName(const char* ownPath, char* name, uint32_t capacity);

// True when an entry that names `ownPath` is registered under the name
// `name` (`length` bytes, letter case ignored): a name of this very product.
bool IsRegisteredName(const char* ownPath, const char* name, uint32_t length);

// Removes every entry that names `ownPath`; returns how many could not be
// removed.
uint32_t RemoveRegistration(const char* ownPath);
