#include "package/change_list_checks.h"

#include "package/change_list.h"
#include "package/change_list_records.h"
#include "package/chunk_ids.h"
#include "package/place_names.h"

uint8_t ChangeListScrambleStart(uint16_t chunkId) {
    static const uint8_t kStarts[] = {kIniListScramble, kRegistryListScramble,
                                      kFileEditListScramble};
    return kStarts[chunkId - kChunkIniList];
}

namespace {

// The next record through the view the runtime applies it with, and what is
// wrong with it. False when the count announces a record that is not whole.
bool NextRecordProblem(uint16_t chunkId, ChangeListWalk* walk, const char** problem,
                       const char** name) {
    if (chunkId == kChunkIniList) {
        IniEntryView e;
        if (!NextIniEntry(walk, &e)) return false;
        *name = e.file;
        *problem = ListFilePathProblem(e.file);
        if (!*problem && !(IsPlaceName(e.section) && IsPlaceName(e.key)))
            *problem = "an INI entry names no section or key";
    } else if (chunkId == kChunkRegistryList) {
        RegistryEntryView e;
        if (!NextRegistryEntry(walk, &e)) return false;
        *name = e.key;
        // An empty key would make the root itself the key that is written or deleted.
        if (!IsPlaceName(e.key)) *problem = "a registry entry names no key";
    } else {
        FileEditView e;
        if (!NextFileEdit(walk, &e)) return false;
        *name = e.file;
        *problem = ListFilePathProblem(e.file);
    }
    return true;
}

}  // namespace

const char* ChangeListProblem(uint16_t chunkId, const uint8_t* list, uint32_t length,
                              const char** name) {
    *name = nullptr;
    ChangeListWalk walk;
    StartChangeList(&walk, list, length);
    uint32_t missing = walk.remaining;
    const char* problem = nullptr;
    while (missing && NextRecordProblem(chunkId, &walk, &problem, name)) {
        if (problem) return problem;
        --missing;
    }
    *name = nullptr;
    // A list too short for its count, records the count announces that are
    // not there, or bytes after the last one: the list is not what was written.
    if ((length && length < kListCountSize) || missing || walk.next != length)
        return "a change list is cut short or damaged";
    return nullptr;
}
