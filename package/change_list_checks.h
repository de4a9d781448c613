// The load-time check of a variant's change lists (INI entries, registry
// values, file edits): a list is applied only when every record its count
// announces is whole, nothing follows them, and each record names the places
// it changes. A damaged list is refused before anything runs, so that no
// entry is dropped silently and none writes to a place nobody meant.
#pragma once
#include <stdint.h>

// The scrambling start value of a change-list chunk: `chunkId` must be
// kChunkIniList, kChunkRegistryList or kChunkFileEditList.
uint8_t ChangeListScrambleStart(uint16_t chunkId);

// Null when the unscrambled list `list` of chunk `chunkId` is sound;
// otherwise the reason, with the text it concerns (a file or a key, inside
// `list`) in `name`, or null there when the framing itself is damaged.
const char* ChangeListProblem(uint16_t chunkId, const uint8_t* list, uint32_t length,
                              const char** name);
