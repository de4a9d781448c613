/*
 * Builds uninstall log bytes piece by piece. Each section is a header (tag, flags, body size)
 * followed by its body, and each record list starts with a u32 count. Sealed adds a digest section
 * over all earlier bytes, then a complete end record. Byte order comes from WriteU16 and WriteU32.
 */
#include "tests/support/uninstall_log_bytes.h"

#include "base/byte_order.h"

namespace logbytes {

namespace {
void PutU32(Bytes* b, uint32_t value) {
    uint8_t bytes[4];
    WriteU32(bytes, value);
    b->insert(b->end(), bytes, bytes + 4);
}
void Put(Bytes* b, const Bytes& more) { b->insert(b->end(), more.begin(), more.end()); }
}  // namespace

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) Put(&all, p);
    return all;
}

// The tag and flags are written into the four pre-sized bytes, then the size is appended. A 5-byte
// body gives 8 + 5 = 13 bytes.
Bytes Section(uint16_t tag, uint16_t flags, const Bytes& body) {
    Bytes s(4);
    WriteU16(&s[0], tag);
    WriteU16(&s[2], flags);
    PutU32(&s, static_cast<uint32_t>(body.size()));
    Put(&s, body);
    return s;
}

Bytes EndRecord(uint16_t flags) { return Section(kChunkEnd, flags, {}); }

// The length is cast to 16 bits, so texts must stay under 65536 bytes. For example, "ab" becomes 4
// bytes.
Bytes LogString(const std::string& text) {
    Bytes b;
    b.reserve(2 + text.size());
    b.resize(2);
    WriteU16(&b[0], static_cast<uint16_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Each record is its folder string, its name string, then one flags byte.
Bytes FilesSection(const std::vector<FileRecord>& records) {
    Bytes body;
    PutU32(&body, static_cast<uint32_t>(records.size()));
    for (const FileRecord& r : records) {
        Put(&body, LogString(r.folder));
        Put(&body, LogString(r.name));
        body.push_back(r.flags);
    }
    return Section(kSectionInstalledFiles, 0, body);
}

Bytes ShortcutsSection(const std::vector<ShortcutRecord>& records) {
    Bytes body;
    PutU32(&body, static_cast<uint32_t>(records.size()));
    for (const ShortcutRecord& r : records) {
        body.push_back(r.depth);
        Put(&body, LogString(r.folder));
        Put(&body, LogString(r.name));
    }
    return Section(kSectionShortcuts, 0, body);
}

Bytes RemovalListSection(const std::vector<ListRecord>& records) {
    Bytes body;
    PutU32(&body, static_cast<uint32_t>(records.size()));
    for (const ListRecord& r : records) {
        body.push_back(r.kind);
        body.push_back(r.root);
        Put(&body, LogString(r.a));
        Put(&body, LogString(r.b));
        Put(&body, LogString(r.c));
    }
    return Section(kSectionRemovalList, 0, body);
}

Bytes MadeFoldersSection(const std::vector<std::string>& folders) {
    Bytes body;
    PutU32(&body, static_cast<uint32_t>(folders.size()));
    for (const std::string& f : folders) Put(&body, LogString(f));
    return Section(kSectionMadeFolders, 0, body);
}

// The body is a single u32: LogDigest seeded with 0 over all of `before`. That makes a 12-byte
// section.
Bytes DigestSection(const Bytes& before) {
    Bytes body;
    PutU32(&body, LogDigest(0, before.data(), static_cast<uint32_t>(before.size())));
    return Section(kSectionLogDigest, 0, body);
}

// The digest covers only `before`, so the digest section and end record are appended after it and
// lie outside what is digested.
Bytes Sealed(const Bytes& before) { return Join({before, DigestSection(before), EndRecord()}); }

}  // namespace logbytes
