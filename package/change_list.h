// Bounds-checked views of the records of an unscrambled change list. A list
// is read record by record; a record that does not lie wholly inside the list
// ends the walk, so nothing beyond the chunk is ever read. The loader refuses
// such a list before anything runs (change_list_checks.h), so an installation
// never applies part of one.
#pragma once
#include <stdint.h>

struct ChangeListWalk {
    const uint8_t* data;
    uint32_t length;
    uint32_t next;       // offset of the next record
    uint32_t remaining;  // records the count still announces
};

// Starts a walk over `length` bytes at `data` (null or empty: an empty list).
void StartChangeList(ChangeListWalk* walk, const uint8_t* data, uint32_t length);

struct IniEntryView {
    uint8_t flags;  // IniEntryFlag
    const char* file;
    const char* section;
    const char* key;
    const char* value;
};

struct RegistryEntryView {
    uint32_t root;  // a root index (RegistryRootIndex)
    uint8_t flags;  // RegistryEntryFlag
    const char* key;
    const char* valueName;  // "" = the key's default value (with kRegDelete: the whole key)
    const char* data;
};

struct FileEditView {
    uint32_t offset;  // kNoEditOffset when not given
    uint8_t flags;    // FileEditFlag
    const char* file;
    const char* text;
    const uint8_t* pattern;
    uint32_t patternLength;
};

// The next record of the walk; false at the end of the list or at the first
// record that does not fit in it.
bool NextIniEntry(ChangeListWalk* walk, IniEntryView* entry);
bool NextRegistryEntry(ChangeListWalk* walk, RegistryEntryView* entry);
bool NextFileEdit(ChangeListWalk* walk, FileEditView* entry);
