#include "wizard/markup_scanner.h"

#include <string.h>

#include "base/ascii_case.h"
#include "base/byte_order.h"
#include "base/memory.h"

namespace {

struct TagText {
    const char* opening;
    const char* closing;
};

const TagText kTagTexts[kMarkupTagCount] = {
    {"<b>", "</b>"},         {"<i>", "</i>"},         {"<u>", "</u>"},
    {"<s>", "</s>"},         {"<link=", "</link>"},   {"<fontsize=", "</font>"},
    {"<black>", "</black>"}, {"<white>", "</white>"}, {"<red>", "</red>"},
    {"<green>", "</green>"}, {"<blue>", "</blue>"},
};

const int32_t kNotOpen = -1;

// The text is read twice with the same rules: once to measure what it needs
// (every output pointer null), once to fill blocks of exactly that size. Each
// write is still checked against the measured size.
struct Scanner {
    MarkupPositions positions;
    int32_t openedAt[kMarkupTagCount];
    const char* pendingTarget;
    uint32_t pendingLength;
    uint32_t pointSize;
    uint32_t position;  // the current position as runs count it
    char last;          // the last character copied to the plain text

    char* plain;
    uint32_t plainLength;
    MarkupRun* runs;
    uint32_t runCapacity;
    uint32_t runCount;
    uint8_t* links;
    uint32_t linkCapacity;
    uint32_t linkBytes;
};

void StartScan(Scanner* s, MarkupPositions positions) {
    memset(s, 0, sizeof *s);
    s->positions = positions;
    for (int32_t& at : s->openedAt) at = kNotOpen;
}

// The whole of `tag` at `at`, in any letter case; a text ending sooner fails.
bool TagAt(const char* at, const char* tag) { return AfterAsciiPrefix(at, tag) != nullptr; }

void CopyToPlain(Scanner* s, const char* from, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        const char c = from[i];
        if (s->plain) s->plain[s->plainLength] = c;
        ++s->plainLength;
        if (!(s->positions == kLineBreakAsOneCharacter && c == '\n' && s->last == '\r'))
            ++s->position;
        s->last = c;
    }
}

uint32_t LinkRecordSize(uint32_t targetLength) { return 4 + ((targetLength + 4) & ~3u); }

void AddLinkRecord(Scanner* s, uint32_t start) {
    const uint32_t size = LinkRecordSize(s->pendingLength);
    if (s->links && s->linkBytes + size <= s->linkCapacity) {
        uint8_t* record = s->links + s->linkBytes;
        WriteU32(record, start);
        memcpy(record + 4, s->pendingTarget, s->pendingLength);
    }
    s->linkBytes += size;
    s->pendingLength = 0;
}

void CloseTag(Scanner* s, uint32_t tag) {
    const uint32_t start = static_cast<uint32_t>(s->openedAt[tag]);
    if (s->runs && s->runCount < s->runCapacity)
        s->runs[s->runCount] = MarkupRun{tag, start, s->position, s->pointSize};
    ++s->runCount;
    if (tag == kTagLink && s->pendingLength) AddLinkRecord(s, start);
    s->openedAt[tag] = kNotOpen;
}

// Reads the parameter of a link or size tag that starts at `at`, up to its
// '>' or the end of the text; returns where scanning goes on.
const char* ReadParameter(Scanner* s, uint32_t tag, const char* at) {
    if (tag != kTagLink && tag != kTagFontSize) return at;
    const char* end = strchr(at, '>');
    const char* after = end ? end + 1 : at + strlen(at);
    if (!end) end = after;
    if (tag == kTagLink) {
        s->pendingTarget = at;
        s->pendingLength = static_cast<uint32_t>(end - at);
    } else if (tag == kTagFontSize) {
        uint32_t size = 0;
        // Characters other than digits are passed over.
        for (; at < end; ++at) {
            if (*at < '0' || *at > '9') continue;
            size = size * 10 + static_cast<uint32_t>(*at - '0');
            if (size > kMaxMarkupPointSize) size = kMaxMarkupPointSize;
        }
        s->pointSize = size;
    }
    return after;
}

// `at` is a '<'; returns where scanning goes on after it.
const char* ReadTag(Scanner* s, const char* at) {
    for (uint32_t tag = 0; tag < kMarkupTagCount; ++tag) {
        const TagText& t = kTagTexts[tag];
        if (TagAt(at, t.opening)) {
            // A tag opened again keeps the position where it was first opened.
            if (s->openedAt[tag] == kNotOpen) s->openedAt[tag] = static_cast<int32_t>(s->position);
            return ReadParameter(s, tag, at + strlen(t.opening));
        }
        if (TagAt(at, t.closing)) {
            if (s->openedAt[tag] == kNotOpen) break;  // shown as text
            CloseTag(s, tag);
            return at + strlen(t.closing);
        }
    }
    CopyToPlain(s, at, 1);
    return at + 1;
}

void Scan(Scanner* s, const char* text) {
    while (const char* tag = strchr(text, '<')) {
        CopyToPlain(s, text, static_cast<uint32_t>(tag - text));
        text = ReadTag(s, tag);
    }
    CopyToPlain(s, text, static_cast<uint32_t>(strlen(text)));
    for (uint32_t tag = 0; tag < kMarkupTagCount; ++tag)
        if (s->openedAt[tag] != kNotOpen) CloseTag(s, tag);
    if (s->links && s->linkBytes + 4 <= s->linkCapacity)
        WriteU32(s->links + s->linkBytes, kLinkRecordsEnd);
}

}  // namespace

bool ScanMarkup(const char* text, MarkupPositions positions, MarkupScan* scan) {
    memset(scan, 0, sizeof *scan);
    Scanner measure;
    StartScan(&measure, positions);
    Scan(&measure, text);

    Scanner fill;
    StartScan(&fill, positions);
    fill.plain = static_cast<char*>(AllocateBlock(measure.plainLength + 1));
    fill.runCapacity = measure.runCount;
    if (fill.runCapacity)
        fill.runs = static_cast<MarkupRun*>(AllocateBlock(fill.runCapacity * sizeof(MarkupRun)));
    fill.linkCapacity = measure.linkBytes ? measure.linkBytes + 4 : 0;
    if (fill.linkCapacity) fill.links = static_cast<uint8_t*>(AllocateBlock(fill.linkCapacity));
    scan->plain = fill.plain;
    scan->runs = fill.runs;
    scan->links = fill.links;
    if (!fill.plain || (fill.runCapacity && !fill.runs) || (fill.linkCapacity && !fill.links)) {
        FreeMarkupScan(scan);
        return false;
    }
    Scan(&fill, text);
    scan->plainLength = fill.plainLength;
    scan->runCount = fill.runCount;
    scan->linkBytes = fill.linkCapacity;
    return true;
}

void FreeMarkupScan(MarkupScan* scan) {
    FreeBlock(scan->plain);
    FreeBlock(scan->runs);
    FreeBlock(scan->links);
    memset(scan, 0, sizeof *scan);
}

const char* FindLinkRecord(const uint8_t* records, uint32_t position) {
    if (!records) return nullptr;
    for (uint32_t start; (start = ReadU32(records)) != kLinkRecordsEnd;) {
        const char* target = reinterpret_cast<const char*>(records + 4);
        if (start == position) return target;
        records += LinkRecordSize(static_cast<uint32_t>(strlen(target)));
    }
    return nullptr;
}
