// The three change lists a variant may carry besides its files: INI entries
// (chunk 0x1440), registry values (0x1441) and file edits (0x1442). Each chunk
// body is a u16 count followed by packed records, stored scrambled with a
// start value of its own kind. kestrel-pack writes with these numbers and the
// runtime reads with them.
#pragma once
#include <stdint.h>

// The start values of the scrambling (see UnscrambleList). They only keep the
// texts of a package from being read at a glance; they protect nothing.
enum ListScrambleStart : uint8_t {
    kIniListScramble = 0x4B,
    kRegistryListScramble = 0x9D,
    kFileEditListScramble = 0x2E,
};

enum IniEntryFlag : uint8_t { kIniKeepExisting = 0x1 };

enum RegistryEntryFlag : uint8_t {
    kRegKeepExisting = 0x1,
    kRegDword = 0x2,
    kRegDelete = 0x4,
};

enum FileEditFlag : uint8_t { kEditAppend = 0x8, kEditNewLine = 0x10 };

// A file edit without a fixed offset.
const uint32_t kNoEditOffset = 0xFFFFFFFF;

// Fixed parts of the records; the texts follow them NUL-terminated.
namespace ini_entry_layout {
enum : uint32_t { flags = 0, fixedSize = 1 };  // then file, section, key, value
}
namespace registry_entry_layout {
enum : uint32_t { root = 0, flags = 4, fixedSize = 5 };  // then key, value name, data
}
namespace file_edit_layout {
// then file, text, and the pattern's bytes (no terminator)
enum : uint32_t { offset = 0, patternLength = 4, reserved = 8, flags = 12, fixedSize = 13 };
}  // namespace file_edit_layout

enum : uint32_t {
    kListCountSize = 2,
    kMaxListEntries = 0xFFFF,
    // The pattern search holds twice this much of a file at a time; a longer
    // pattern can never match.
    kPatternSearchHalf = 16384,
    kPatternSearchWindow = 2 * kPatternSearchHalf,
};
