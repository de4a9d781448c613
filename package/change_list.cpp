/*
 * Walks a change list's records through a cursor that checks every field against the list's end.
 * Each Next call reads one record's fixed fields and NUL-terminated texts from walk->next, and
 * only when every read fit does Finish move next past the record and count it down. A failed read
 * clears whole, after which every later read on that cursor yields null or zero, so a single check
 * at the end covers the whole record. Any incomplete record sets remaining to 0 and ends the walk.
 */
#include "package/change_list.h"

#include <string.h>

#include "base/byte_order.h"
#include "package/change_list_records.h"

namespace {

// A record under reading: its fields are taken from `at` on, and nothing is
// taken beyond `end`.
struct RecordCursor {
    const uint8_t* at;
    const uint8_t* end;
    bool whole;
};

RecordCursor Cursor(const ChangeListWalk* walk) {
    return RecordCursor{walk->data + walk->next, walk->data + walk->length, true};
}

// Comparing against the bytes left, rather than adding n to at, keeps a large n, such as a
// patternLength taken from the list, from overflowing the pointer.
const uint8_t* Bytes(RecordCursor* c, uint32_t n) {
    if (!c->whole || static_cast<uint32_t>(c->end - c->at) < n) {
        c->whole = false;
        return nullptr;
    }
    const uint8_t* start = c->at;
    c->at += n;
    return start;
}

uint32_t U32(RecordCursor* c) {
    const uint8_t* p = Bytes(c, 4);
    return p ? ReadU32(p) : 0;
}

uint8_t U8(RecordCursor* c) {
    const uint8_t* p = Bytes(c, 1);
    return p ? *p : 0;
}

// A text that ends inside the list.
const char* Text(RecordCursor* c) {
    if (!c->whole) return nullptr;
    // The search is bounded by end, so a text with no terminator inside the list fails instead of
    // running past the chunk.
    const void* nul = memchr(c->at, 0, static_cast<size_t>(c->end - c->at));
    if (!nul) {
        c->whole = false;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(c->at);
    c->at = static_cast<const uint8_t*>(nul) + 1;
    return text;
}

// Takes the record just read when it was whole; otherwise the walk ends.
bool Finish(ChangeListWalk* walk, const RecordCursor& c) {
    if (!c.whole) {
        walk->remaining = 0;
        return false;
    }
    walk->next = static_cast<uint32_t>(c.at - walk->data);
    --walk->remaining;
    return true;
}

}  // namespace

void StartChangeList(ChangeListWalk* walk, const uint8_t* data, uint32_t length) {
    walk->data = data;
    walk->length = data ? length : 0;
    // A list shorter than the u16 count is walked as empty, with next already at its end: a length
    // of 1 gives next 1 and remaining 0.
    const bool counted = walk->length >= kListCountSize;
    walk->next = counted ? kListCountSize : walk->length;
    walk->remaining = counted ? ReadU16(data) : 0;
}

bool NextIniEntry(ChangeListWalk* walk, IniEntryView* entry) {
    if (walk->remaining == 0) return false;
    RecordCursor c = Cursor(walk);
    entry->flags = U8(&c);
    entry->file = Text(&c);
    entry->section = Text(&c);
    entry->key = Text(&c);
    entry->value = Text(&c);
    return Finish(walk, c);
}

bool NextRegistryEntry(ChangeListWalk* walk, RegistryEntryView* entry) {
    if (walk->remaining == 0) return false;
    RecordCursor c = Cursor(walk);
    entry->root = U32(&c);
    entry->flags = U8(&c);
    entry->key = Text(&c);
    entry->valueName = Text(&c);
    entry->data = Text(&c);
    return Finish(walk, c);
}

bool NextFileEdit(ChangeListWalk* walk, FileEditView* entry) {
    if (walk->remaining == 0) return false;
    RecordCursor c = Cursor(walk);
    entry->offset = U32(&c);
    entry->patternLength = U32(&c);
    U32(&c);  // reserved
    entry->flags = U8(&c);
    entry->file = Text(&c);
    entry->text = Text(&c);
    entry->pattern = Bytes(&c, entry->patternLength);
    return Finish(walk, c);
}
