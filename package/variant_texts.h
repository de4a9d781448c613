// The variant text record (chunk 0x143E): names, folder sources, page sequence
// and the 13 message sections; variant selection and message lookup.
#pragma once
#include <stdint.h>

#include "package/message_ids.h"
#include "package/record_layout.h"

// Checks the eight string offsets of a freshly read record against its length.
bool PrepareVariantTexts(const uint8_t* record, uint32_t length);
// Checks the 13 section offsets and that each section's strings lie inside.
bool ResolveSectionOffsets(const uint8_t* record, uint32_t length);
// Null when the places a record names for remembering its folder (the
// registry key, the INI file, section and key) are absent or name something;
// otherwise the reason. An empty key would write into the root of its hive.
// The record's strings must have been checked (PrepareVariantTexts).
const char* FolderSourcesProblem(const uint8_t* record);

uint16_t VariantFlags(const uint8_t* record);
uint32_t VariantWizardFlags(const uint8_t* record);
uint32_t VariantFolderRegRoot(const uint8_t* record);
// A string field (variant_layout::productName etc.); null when absent.
const char* VariantString(const uint8_t* record, uint32_t field);
// The page sequence: up to 15 page types ended by 0xFF.
const uint8_t* VariantPageSequence(const uint8_t* record);
// Section `section` of a record: its count and first string; false when absent.
bool MessageSection(const uint8_t* record, uint32_t section, uint32_t* count, const char** first);

// Makes variant `index` current: saves the working folder into the previous
// variant's buffer, switches file list and texts, and loads the new folder.
void SelectVariant(int index);

// The text (section, index) of the current variant; "" when missing.
const char* LookupMessage(uint32_t section, uint32_t index);
inline const char* LookupMessage(MessageId id) { return LookupMessage(id.section, id.index); }
