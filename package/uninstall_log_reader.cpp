#include "package/uninstall_log_reader.h"

#include <stdint.h>

#include "base/byte_order.h"
#include "base/memory.h"
#include "package/chunk_ids.h"
#include "package/program_image.h"
#include "package/uninstall_log_layout.h"

namespace {

// Beyond this the list's size would not fit a 32-bit size_t.
const uint32_t kMaxItems = 0xFFFFFFFFu / sizeof(RemovalItem);

const uint8_t kKnownFileFlags =
    kLoggedSharedCount | kLoggedFont | kLoggedSelfRegister | kLoggedCheckInUse | kLoggedKept;

// A cursor over one section's body; every read is checked against its end.
struct BodyReader {
    const uint8_t* data;
    uint32_t at, end;
};

bool ReadByte(BodyReader* r, uint8_t* value) {
    if (r->end - r->at < 1) return false;
    *value = r->data[r->at++];
    return true;
}

bool ReadText(BodyReader* r, LogText* text) {
    if (r->end - r->at < 2) return false;
    const uint16_t length = ReadU16(r->data + r->at);
    if (r->end - r->at - 2 < length) return false;
    text->text = reinterpret_cast<const char*>(r->data + r->at + 2);
    text->length = length;
    r->at += 2 + length;
    return true;
}

// One part of a path: not empty, not "." or "..", nothing that changes
// which folder is meant, and no control characters (a zero would cut the path
// short when it is used).
bool IsPlainPart(const char* part, uint32_t length) {
    if (length == 0 || (length == 1 && part[0] == '.') ||
        (length == 2 && part[0] == '.' && part[1] == '.'))
        return false;
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(part[i]);
        if (c < 0x20 || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

// `length` bytes of plain parts joined by single backslashes.
bool IsPlainPartList(const char* text, uint32_t length) {
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\\') continue;
        if (!IsPlainPart(text + start, i - start)) return false;
        start = i + 1;
    }
    return true;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" (the root, its backslash dropped), "C:\parts" or "\\server\share\parts".
bool IsFullFolder(const LogText& f) {
    if (f.length >= 2 && IsDriveLetter(f.text[0]) && f.text[1] == ':') {
        if (f.length == 2) return true;
        return f.text[2] == '\\' && IsPlainPartList(f.text + 3, f.length - 3u);
    }
    if (f.length > 2 && f.text[0] == '\\' && f.text[1] == '\\')
        return IsPlainPartList(f.text + 2, f.length - 2u);
    return false;
}

// "." (the uninstaller's own folder), ".\parts", or a full folder.
bool IsFileFolder(const LogText& f) {
    if (f.length >= 1 && f.text[0] == '.') {
        if (f.length == 1) return true;
        return f.text[1] == '\\' && IsPlainPartList(f.text + 2, f.length - 2u);
    }
    return IsFullFolder(f);
}

// Text used as a C string: no terminator or control character inside.
bool IsPlainText(const LogText& t) {
    for (uint32_t i = 0; i < t.length; ++i)
        if (static_cast<unsigned char>(t.text[i]) < 0x20) return false;
    return true;
}

// A registry key below its root: plain parts, no leading or doubled backslash.
bool IsKeyPath(const LogText& key) {
    for (uint32_t i = 0; i < key.length; ++i)
        if (key.text[i] == '/' || key.text[i] == ':') return false;
    return key.length > 0 && IsPlainText(key) && IsPlainPartList(key.text, key.length);
}

// An INI file: a bare name (the Windows folder's, as the profile calls take
// it), one below the installation folder (".\parts"), or a full path.
bool IsIniFile(const LogText& f) {
    if (IsPlainPart(f.text, f.length)) return true;
    if (f.length > 2 && f.text[0] == '.' && f.text[1] == '\\')
        return IsPlainPartList(f.text + 2, f.length - 2u);
    return IsFullFolder(f);
}

enum : uint8_t { kHighestRootIndex = 3 };

// One record of a removal list; `item` is filled when it is sound.
LogProblem ReadRemovalRecord(BodyReader* r, RemovalItem* item) {
    uint8_t kind = 0;
    if (!ReadByte(r, &kind) || !ReadByte(r, &item->detail) || !ReadText(r, &item->folder) ||
        !ReadText(r, &item->name) || !ReadText(r, &item->extra))
        return kLogBadRecord;
    switch (kind) {
    case kRemoveRegistryValueRecord: item->kind = kRemoveRegistryValue; break;
    case kRemoveEmptyKeyRecord: item->kind = kRemoveEmptyKey; break;
    case kRemoveIniEntryRecord: item->kind = kRemoveIniEntry; break;
    default: return kLogUnknownFlags;
    }
    if (item->kind == kRemoveIniEntry)
        return IsIniFile(item->folder) && item->name.length && IsPlainText(item->name) &&
                       item->extra.length && IsPlainText(item->extra)
                   ? kLogSound
                   : kLogBadName;
    if (item->detail > kHighestRootIndex) return kLogUnknownFlags;
    return IsKeyPath(item->folder) && IsPlainText(item->name) && item->extra.length == 0
               ? kLogSound
               : kLogBadName;
}

struct Walk {
    const uint8_t* data;
    uint32_t length;
    UninstallPlan* plan;
    uint32_t records;  // counted in the first pass
    uint32_t filled;   // items placed in the second pass, from the back
    uint32_t problemAt;
    uint32_t digest;  // LogDigest of the file up to the section in hand
};

void Place(Walk* w, const RemovalItem& item) {
    if (w->plan->items) w->plan->items[w->records - 1 - w->filled] = item;
    ++w->filled;
}

// The records of an installed-files, shortcuts or removal list section,
// `body` to `end`.
LogProblem ReadRecords(Walk* w, uint16_t tag, uint32_t body, uint32_t end) {
    BodyReader r = {w->data, body, end};
    if (end - body < 4) return kLogBadRecord;
    const uint32_t count = ReadU32(w->data + body);
    r.at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        w->problemAt = r.at;
        RemovalItem item = {};
        if (tag == kSectionMadeFolders) {
            item.kind = kRemoveMadeFolder;
            if (!ReadText(&r, &item.folder)) return kLogBadRecord;
            if (!IsFileFolder(item.folder)) return kLogBadName;
        } else if (tag == kSectionRemovalList) {
            const LogProblem p = ReadRemovalRecord(&r, &item);
            if (p != kLogSound) return p;
        } else if (tag == kSectionInstalledFiles) {
            item.kind = kRemoveFile;
            if (!ReadText(&r, &item.folder) || !ReadText(&r, &item.name) ||
                !ReadByte(&r, &item.detail))
                return kLogBadRecord;
            if (!IsFileFolder(item.folder) || !IsPlainPart(item.name.text, item.name.length))
                return kLogBadName;
            if (item.detail & ~kKnownFileFlags) return kLogUnknownFlags;
        } else {
            item.kind = kRemoveShortcut;
            if (!ReadByte(&r, &item.detail) || !ReadText(&r, &item.folder) ||
                !ReadText(&r, &item.name))
                return kLogBadRecord;
            if (!IsFullFolder(item.folder) || !IsPlainPart(item.name.text, item.name.length))
                return kLogBadName;
        }
        Place(w, item);
    }
    w->problemAt = r.at;
    return r.at == end ? kLogSound : kLogBadRecord;
}

// A digest section's body against the digest of everything before it.
LogProblem CheckDigest(const Walk* w, uint32_t body, uint32_t size) {
    if (size != kLogDigestBodySize) return kLogBadRecord;
    return ReadU32(w->data + body) == w->digest ? kLogSound : kLogDigestMismatch;
}

// One pass over the sections; the first counts, the second fills the items.
LogProblem WalkSections(Walk* w) {
    uint32_t at = 0;
    bool lastWasDigest = false;
    for (;;) {
        w->problemAt = at;
        if (w->length - at < kChunkHeaderSize)
            return at == w->length ? kLogNoEndRecord : kLogCutSection;
        const uint16_t tag = ReadU16(w->data + at), flags = ReadU16(w->data + at + 2);
        const uint32_t size = ReadU32(w->data + at + 4);
        const uint32_t body = at + kChunkHeaderSize;
        if (size > w->length - body) return kLogCutSection;
        const uint32_t end = body + size;
        if (tag == kChunkEnd) {
            if (size != 0 || end != w->length) return kLogEndInside;
            // The installer that seals a log writes its end record exactly,
            // so that no byte after the digest goes unchecked either.
            if (lastWasDigest && flags != kEndRecordLogComplete) return kLogCutSection;
            w->plan->digested = lastWasDigest;
            return (flags & kEndRecordLogComplete) ? kLogSound : kLogIncomplete;
        }
        lastWasDigest = tag == kSectionLogDigest;
        if (lastWasDigest) {
            const LogProblem p = CheckDigest(w, body, size);
            if (p != kLogSound) return p;
        } else if (tag == kSectionInstalledFiles || tag == kSectionShortcuts ||
                   tag == kSectionRemovalList || tag == kSectionMadeFolders) {
            const LogProblem p = ReadRecords(w, tag, body, end);
            if (p != kLogSound) return p;
        } else if (tag == kSectionLogPadding) {
            // Only there to end the signature's table on 8 bytes.
        } else if (tag == kSectionUninstallTexts && !w->plan->texts) {
            w->plan->texts = w->data + body;
            w->plan->textsLength = size;
        } else {
            if (!w->plan->otherSections) w->plan->firstOtherTag = tag;
            ++w->plan->otherSections;
        }
        w->digest = LogDigest(w->digest, w->data + at, end - at);
        at = end;
    }
}

LogProblem ReadLog(const uint8_t* sections, uint32_t length, uint32_t digestBefore,
                   UninstallPlan* plan, uint32_t* problemAt) {
    *plan = UninstallPlan();
    Walk first = {sections, length, plan, 0, 0, 0, digestBefore};
    LogProblem problem = WalkSections(&first);
    if (problem == kLogSound && first.filled) {
        RemovalItem* items = nullptr;
        if (first.filled <= kMaxItems)
            items = static_cast<RemovalItem*>(AllocateBlock(sizeof(RemovalItem) * first.filled));
        if (!items) {
            problem = kLogOutOfMemory;
        } else {
            // The same bytes again, so the same result: this pass only places.
            const bool digested = plan->digested;
            *plan = UninstallPlan();
            plan->items = items;
            Walk second = {sections, length, plan, first.filled, 0, 0, digestBefore};
            WalkSections(&second);
            plan->count = first.filled;
            plan->digested = digested;
        }
    }
    if (problem != kLogSound) {
        FreeUninstallPlan(plan);
        if (problemAt) *problemAt = first.problemAt;
    }
    return problem;
}

}  // namespace

LogProblem ReadUninstallLog(const uint8_t* sections, uint32_t length, UninstallPlan* plan,
                            uint32_t* problemAt) {
    return ReadLog(sections, length, 0, plan, problemAt);
}

namespace {

// LogDigest of the bytes before the sections, from where the installer starts
// counting (`start` lies after it: a signature blob precedes the sections).
uint32_t DigestBefore(const uint8_t* file, uint32_t length, uint32_t start) {
    const uint32_t from = LogDigestStart(file, length);
    return LogDigest(0, file + from, start - from);
}

}  // namespace

LogProblem ReadUninstallerFile(const uint8_t* file, uint32_t length, UninstallPlan* plan,
                               uint32_t* problemAt) {
    *plan = UninstallPlan();
    uint32_t start;
    if (!FindProgramImageEnd(file, length, &start)) {
        if (problemAt) *problemAt = 0;
        return kLogNotAProgram;
    }
    const LogProblem problem =
        ReadLog(file + start, length - start, DigestBefore(file, length, start), plan, problemAt);
    if (problem != kLogSound && problemAt) *problemAt += start;
    return problem;
}

void FreeUninstallPlan(UninstallPlan* plan) {
    FreeBlock(plan->items);
    *plan = UninstallPlan();
}

const char* LogProblemText(LogProblem problem) {
    switch (problem) {
    case kLogSound: return "";
    case kLogNotAProgram: return "The uninstaller's own program headers are damaged.";
    case kLogCutSection: return "The uninstall log is cut short or damaged.";
    case kLogNoEndRecord: return "The uninstall log has no end record.";
    case kLogIncomplete:
        return "The installation did not finish, so its uninstall log is incomplete.";
    case kLogEndInside: return "The uninstall log has data after its end record.";
    case kLogBadRecord: return "A record of the uninstall log does not fit its section.";
    case kLogBadName: return "The uninstall log names a path that the installer never writes.";
    case kLogUnknownFlags:
        return "The uninstall log holds file flags that this uninstaller does not know.";
    case kLogOutOfMemory: return "There is not enough memory to read the uninstall log.";
    case kLogDigestMismatch:
        return "The uninstall log does not match the digest written with it: it was changed or "
               "damaged.";
    }
    return "The uninstall log is damaged.";
}
