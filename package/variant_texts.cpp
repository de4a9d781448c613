/*
 * Reads a variant's text record in place: accessors at fixed offsets, load-time checks of its
 * string fields and message sections, and lookup of the current variant's messages.
 * PrepareVariantTexts and ResolveSectionOffsets check offsets against the record's length once, so
 * VariantString, MessageSection and LookupMessage later read without bounds checks. SelectVariant
 * swaps the shared package state (file list, texts, working folder) that LookupMessage and the
 * file-list readers use.
 */
#include "package/variant_texts.h"

#include <string.h>

#include "base/byte_order.h"
#include "base/run_state.h"
#include "package/chunk_ids.h"
#include "package/place_names.h"
#include "package/record_checks.h"
#include "package/setup_package.h"

using namespace variant_layout;

uint16_t VariantFlags(const uint8_t* record) { return ReadU16(record + variantFlags); }
uint32_t VariantWizardFlags(const uint8_t* record) { return ReadU32(record + wizardFlags); }
uint32_t VariantFolderRegRoot(const uint8_t* record) { return ReadU32(record + folderRegRoot); }

// Offset 0 marks an absent string; any other offset counts from the record's first byte.
const char* VariantString(const uint8_t* record, uint32_t field) {
    uint32_t offset = ReadU32(record + field);
    return offset ? reinterpret_cast<const char*>(record + offset) : nullptr;
}

const uint8_t* VariantPageSequence(const uint8_t* record) { return record + pageSequence; }

bool PrepareVariantTexts(const uint8_t* record, uint32_t length) {
    // The fixed part must be present before any field offset in it is read.
    if (length < fixedSize) return false;
    for (uint32_t field : kVariantStringFields) {
        uint32_t offset = ReadU32(record + field);
        if (offset != 0 && !IsStringInRecord(record, length, offset)) return false;
    }
    return true;
}

bool ResolveSectionOffsets(const uint8_t* record, uint32_t length) {
    for (uint32_t section = 0; section < kMessageSectionCount; ++section) {
        uint32_t offset = ReadU32(record + sectionOffsets + 4 * section);
        if (offset == 0) continue;
        // Compares `offset > length` first so that `length - offset` cannot wrap. The two bytes
        // are the section's 16-bit string count: with length 100 and offset 99 only one byte is
        // left, so the record is rejected.
        if (offset > length || length - offset < 2) return false;
        uint32_t count = ReadU16(record + offset);
        if (!AreStringsInRecord(record, length, offset + 2, count)) return false;
    }
    return true;
}

const char* FolderSourcesProblem(const uint8_t* record) {
    // Only names that are present are checked. The INI file's path gets its own check from
    // ListFilePathProblem.
    static const uint32_t kNames[] = {folderRegKey, folderIniSection, folderIniKey};
    for (uint32_t field : kNames) {
        const char* name = VariantString(record, field);
        if (name && !IsPlaceName(name)) return "a place that remembers the folder is empty";
    }
    const char* file = VariantString(record, folderIniFile);
    return file ? ListFilePathProblem(file) : nullptr;
}

bool MessageSection(const uint8_t* record, uint32_t section, uint32_t* count, const char** first) {
    if (!record || section >= kMessageSectionCount) return false;
    uint32_t offset = ReadU32(record + sectionOffsets + 4 * section);
    if (offset == 0) return false;
    *count = ReadU16(record + offset);
    *first = reinterpret_cast<const char*>(record + offset + 2);
    return true;
}

const char* LookupMessage(uint32_t section, uint32_t index) {
    uint32_t count;
    const char* text;
    if (!MessageSection(g_package.currentTexts, section, &count, &text) || index >= count)
        return "";
    // A section's strings are NUL-terminated and back to back, so the index-th one is reached by
    // skipping `index` strings. Index 2 skips two. This relies on ResolveSectionOffsets having
    // checked all `count` strings.
    for (uint32_t i = 0; i < index; ++i) text += strlen(text) + 1;
    return text;
}

void SelectVariant(int index) {
    RunState& run = g_runState;
    // A negative or out-of-range current index saves nothing. Otherwise the working folder is
    // copied into the old variant's buffer.
    if (run.currentVariant >= 0 && run.currentVariant < g_package.variantCount) {
        char* saved = g_package.variants[run.currentVariant].folder;
        if (saved) memcpy(saved, run.installFolder, kPathCapacity);
    }
    run.currentVariant = index;
    VariantSlot& slot = g_package.variants[index];
    // A file list begins with its 32-bit entry count. A list that is missing or shorter than 4
    // bytes leaves the variant with no entries.
    if (slot.fileList.data && slot.fileList.length >= 4) {
        g_package.entryCount = ReadU32(slot.fileList.data);
        g_package.firstEntry = slot.fileList.data + 4;
    } else {
        g_package.entryCount = 0;
        g_package.firstEntry = nullptr;
    }
    g_package.currentTexts = slot.texts.data;
    g_package.currentTextsLength = slot.texts.length;
    // A variant without a folder buffer keeps the working folder as it was.
    if (slot.folder) memcpy(run.installFolder, slot.folder, kPathCapacity);
}
