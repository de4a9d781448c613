// Entries whose new file waits in its temp file until the file loop is over
// (shared system files, self-registering components): the table of their temp
// paths and the two ways of ending their wait.
#pragma once
#include <stdint.h>

// Starts an empty table for the current file list (frees any earlier one).
// False when there is no memory for it.
bool ResetDeferredFiles(uint32_t entryCount);
// Keeps a copy of `tempPath` for entry `index`; false when out of memory.
bool SetDeferredPath(uint32_t index, const char* tempPath);
// The temp path of entry `index`, or null.
const char* DeferredPath(uint32_t index);
// True when `path` is the temp file of a waiting entry of this run.
bool IsDeferredTempPath(const char* path);

// Moves every waiting file into place (or schedules it for the restart); after
// a failure the rest are only deleted. Empties the table.
void FinishDeferredFiles();
// Deletes every waiting temp file and empties the table.
void DiscardDeferredFiles();
