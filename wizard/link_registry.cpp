/*
 * Maps each control to its block of link records, kept in a growable array that is searched in
 * order. RegisterLinks takes ownership of each block and FindLinkTarget reads from it. ClearLinks
 * frees every block and the array.
 */
#include "wizard/link_registry.h"

#include <string.h>

#include "base/memory.h"
#include "wizard/markup_scanner.h"

namespace {

struct LinkEntry {
    HWND__* control;
    uint8_t* records;
};

struct LinkRegistry {
    LinkEntry* entries;
    uint32_t count;
    uint32_t capacity;
};

LinkRegistry g_links;

LinkEntry* EntryOf(HWND__* control) {
    for (uint32_t i = 0; i < g_links.count; ++i)
        if (g_links.entries[i].control == control) return &g_links.entries[i];
    return nullptr;
}

// A page with more link texts than expected still gets all of its links.
bool MakeRoom() {
    if (g_links.count < g_links.capacity) return true;
    // The capacity starts at kInitialLinkControls and then doubles, for example 50 then 100 then
    // 200.
    const uint32_t capacity = g_links.capacity ? 2 * g_links.capacity : kInitialLinkControls;
    LinkEntry* entries = static_cast<LinkEntry*>(AllocateBlock(capacity * sizeof(LinkEntry)));
    if (!entries) return false;
    if (g_links.count) memcpy(entries, g_links.entries, g_links.count * sizeof(LinkEntry));
    FreeBlock(g_links.entries);
    g_links.entries = entries;
    g_links.capacity = capacity;
    return true;
}

}  // namespace

void RegisterLinks(HWND__* control, uint8_t* records) {
    // A control registered again keeps its single entry, and its earlier block is freed.
    if (LinkEntry* entry = EntryOf(control)) {
        FreeBlock(entry->records);
        entry->records = records;
        return;
    }
    // On failure the block is still freed, so the caller's block is always taken over.
    if (!MakeRoom()) {
        FreeBlock(records);
        return;
    }
    g_links.entries[g_links.count++] = LinkEntry{control, records};
}

const char* FindLinkTarget(HWND__* control, uint32_t position) {
    const LinkEntry* entry = EntryOf(control);
    return entry ? FindLinkRecord(entry->records, position) : nullptr;
}

void ClearLinks() {
    for (uint32_t i = 0; i < g_links.count; ++i) FreeBlock(g_links.entries[i].records);
    FreeBlock(g_links.entries);
    // Zeroed, so the next registration allocates afresh from an empty registry.
    g_links = LinkRegistry{};
}
