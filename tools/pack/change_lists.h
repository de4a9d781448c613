// A variant's change lists as the manifest gives them (INI entries, registry
// values, file edits) and their chunk bodies: u16 count, packed records,
// scrambled with the start value of the list's kind.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "package/change_list_records.h"
#include "tools/pack/container_writer.h"

namespace kpack {

struct IniChange {
    uint8_t flags = 0;  // IniEntryFlag
    std::string file;   // a package file's destination, or a path with path variables
    std::string section;
    std::string key;
    std::string value;
    // Whether the uninstaller removes the entry: -1 by the default rule (it
    // does not), 0 no, 1 yes. Not part of the list's records.
    int8_t removeOnUninstall = -1;
};

struct RegistryChange {
    uint32_t root = 1;  // root index: 0 HKCR, 1 HKCU, 2 HKLM, 3 HKU
    uint8_t flags = 0;  // RegistryEntryFlag
    std::string key;
    std::string valueName;  // empty: the default value (with kRegDelete: the whole key)
    std::string data;       // with kRegDword: a decimal number
    // Whether the uninstaller removes the value: -1 by the default rule (a
    // value at or below the product's own key "Software\<product>"), 0 no,
    // 1 yes. Not part of the list's records.
    int8_t removeOnUninstall = -1;
};

struct FileEditChange {
    uint32_t offset = kNoEditOffset;
    uint8_t flags = 0;  // FileEditFlag
    std::string file;
    std::string text;
    std::string pattern;  // the bytes to write after; empty for none
};

struct ChangeLists {
    std::vector<IniChange> ini;
    std::vector<RegistryChange> registry;
    std::vector<FileEditChange> fileEdits;
};

// The plain (unscrambled) list bodies. Throw std::invalid_argument when a list
// holds more records than its count can say.
Bytes IniListBody(const std::vector<IniChange>& list);
Bytes RegistryListBody(const std::vector<RegistryChange>& list);
Bytes FileEditListBody(const std::vector<FileEditChange>& list);

// A plain body scrambled for its chunk (or a chunk body unscrambled: the
// operation is its own inverse).
Bytes ScrambledList(Bytes body, uint8_t scrambleStart);

// What is wrong with a change as the manifest gives it, or null. The runtime
// would accept each of these, but do nothing or something the author cannot
// have meant.
const char* RegistryChangeProblem(const RegistryChange& change);
const char* FileEditChangeProblem(const FileEditChange& change);

struct ListChunk {
    uint16_t id;  // kChunkIniList, kChunkRegistryList or kChunkFileEditList
    Bytes body;   // scrambled
};

// The chunks of a variant's non-empty lists, with every text in code page
// `codePage`. Throws PackError starting with `where` (the variant's place and
// name) when a text does not fit the code page or a list is too long.
std::vector<ListChunk> ChangeListChunks(ChangeLists lists, uint32_t codePage,
                                        const std::string& where);

}  // namespace kpack
