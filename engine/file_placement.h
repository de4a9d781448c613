// Putting a checked temp file in the place of its destination, or arranging
// that at the next restart when the destination is in use.
#pragma once
#include <stdint.h>

#include "base/owned_handles.h"
#include "package/file_list.h"

// Moves `temp` to g_engine.destinationPath and sets the entry's status:
// updated, installed, at restart (in use and different) or failed. The old
// file stays whole until the new one replaces it in one step.
void MoveIntoPlace(FileEntry* entry, const char* temp);
// Puts the checked `temp` in the place of g_engine.destinationPath: scheduled
// for the next restart when the destination is in use, moved now otherwise,
// and given the read-only attribute when the entry asks for it. False, with
// error 22 recorded, when it can be neither placed nor scheduled; `temp` is
// then still there for the caller to delete.
bool PlaceFile(FileEntry* entry, const char* temp, bool inUse);
// PlaceFile for a temp file still open as `written` (the handle that wrote it,
// with the right to rename it): a new destination gets the file through that
// handle; otherwise the handle is closed and the file placed by path.
bool PlaceWrittenFile(FileEntry* entry, const char* temp, OwnedHandle* written, bool inUse);
// For a destination in use: when it already holds the bytes of `temp`, `temp`
// is deleted (updated); otherwise the replacement is scheduled for the next
// restart (at restart), or the status stays failed.
void CompareOrScheduleRestart(FileEntry* entry, const char* temp);
// True when `path` can be read, has `size` bytes and a non-zero RotateSum equal
// to `sum`.
bool FileMatches(const char* path, uint32_t size, uint32_t sum);
