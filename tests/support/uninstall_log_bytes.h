// Uninstall logs written byte by byte, for tests that check what the installer
// appends to an uninstaller or give an uninstaller a log of their own making.
#pragma once
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "package/chunk_ids.h"
#include "package/uninstall_log_layout.h"

namespace logbytes {

using Bytes = std::vector<uint8_t>;

Bytes Join(std::initializer_list<Bytes> parts);
// An 8-byte header (tag, flags, size of the body) and the body.
Bytes Section(uint16_t tag, uint16_t flags, const Bytes& body);
Bytes EndRecord(uint16_t flags = kEndRecordLogComplete);
// A u16 length and the text's bytes.
Bytes LogString(const std::string& text);

struct FileRecord {
    std::string folder, name;
    uint8_t flags;
};
Bytes FilesSection(const std::vector<FileRecord>& records);

struct ShortcutRecord {
    uint8_t depth;
    std::string folder, name;
};
Bytes ShortcutsSection(const std::vector<ShortcutRecord>& records);

struct ListRecord {
    uint8_t kind;  // RemovalListKind, or any byte for damage
    uint8_t root;
    std::string a, b, c;
};
Bytes RemovalListSection(const std::vector<ListRecord>& records);

// The folders an installation made, as logged ("." or ".\sub", or in full).
Bytes MadeFoldersSection(const std::vector<std::string>& folders);
// The digest section that seals `before`: every byte of the uninstaller's
// file ahead of it, its program included.
Bytes DigestSection(const Bytes& before);
// `before`, its digest section and a complete end record: a file as the
// installer leaves it.
Bytes Sealed(const Bytes& before);

}  // namespace logbytes
