/*
 * Copies the three file times an entry stores onto an open file handle.
 */
#include "engine/entry_file_times.h"

#include "base/byte_order.h"

void SetEntryFileTimes(HANDLE file, const FileEntry* entry) {
    const uint8_t* times = EntryFileTimes(entry);
    if (!times) return;
    FILETIME t[3];
    for (int i = 0; i < 3; ++i) {
        // Each time takes 8 bytes, low word first, so time i starts at offset 8 * i.
        t[i].dwLowDateTime = ReadU32(times + 8 * i);
        t[i].dwHighDateTime = ReadU32(times + 8 * i + 4);
    }
    SetFileTime(file, &t[0], &t[1], &t[2]);
}
