#include "engine/file_edits.h"

#include <windows.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "engine/engine_state.h"
#include "engine/list_file.h"
#include "engine/list_text.h"
#include "engine/pattern_search.h"
#include "engine/variant_list.h"
#include "integration/extension_hooks.h"
#include "package/change_list_records.h"

namespace {

const char kLineBreak[2] = {'\r', '\n'};

// Positions are unsigned 32-bit values: the high word keeps one above 2 GiB
// from reading as a negative distance.
bool SeekTo(HANDLE file, uint32_t position) {
    LONG high = 0;
    SetLastError(NO_ERROR);
    return SetFilePointer(file, static_cast<LONG>(position), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER ||
           GetLastError() == NO_ERROR;
}

bool ReadAt(HANDLE file, uint32_t position, void* buffer, uint32_t length) {
    DWORD read = 0;
    return SeekTo(file, position) && ReadFile(file, buffer, length, &read, nullptr) &&
           read == length;
}

bool WriteAt(HANDLE file, uint32_t position, const void* data, uint32_t length) {
    DWORD written = 0;
    return SeekTo(file, position) && WriteFile(file, data, length, &written, nullptr) &&
           written == length;
}

bool ReadNext(void* file, uint8_t* buffer, uint32_t length) {
    DWORD read = 0;
    return ReadFile(static_cast<HANDLE>(file), buffer, length, &read, nullptr) && read == length;
}

// An appended text starts on a line of its own unless the file is empty or
// one byte long, or already ends with a line break (CR LF or LF CR).
bool NeedsLineBreak(HANDLE file, uint32_t size) {
    char last[2];
    if (size < 2 || !ReadAt(file, size - 2, last, 2)) return false;
    const bool crlf = last[0] == '\r' && last[1] == '\n';
    const bool lfcr = last[0] == '\n' && last[1] == '\r';
    return !crlf && !lfcr;
}

// Where the text goes: just after the first occurrence of the pattern.
bool PositionAfterPattern(HANDLE file, uint32_t size, const FileEditView& edit,
                          uint32_t* position) {
    OwnedBlock window(AllocateBlock(kPatternSearchWindow));
    if (!window.As<uint8_t>() || !SeekTo(file, 0)) return false;
    return FindPattern(ReadNext, file, size, edit.pattern, edit.patternLength, window.As<uint8_t>(),
                       position);
}

// The file as it was before the edit, to go back to when a write fails: its
// size, and the bytes the text would overwrite.
struct Before {
    uint32_t size;
    uint32_t savedAt;
    uint32_t savedLength;
    uint8_t* saved;  // owned by the caller's OwnedBlock
};

void Restore(HANDLE file, const Before& before) {
    if (before.savedLength) WriteAt(file, before.savedAt, before.saved, before.savedLength);
    if (SeekTo(file, before.size)) SetEndOfFile(file);
}

// Writes the line break (when one is due) and the text; on a failure the file
// goes back to what it was, so an edit either happens whole or not at all.
bool WriteEdit(HANDLE file, bool lineBreak, uint32_t position, const char* text, uint32_t length,
               uint32_t size) {
    Before before = {size, position, 0, nullptr};
    if (position < size) before.savedLength = size - position < length ? size - position : length;
    OwnedBlock saved(before.savedLength ? AllocateBlock(before.savedLength) : nullptr);
    before.saved = saved.As<uint8_t>();
    if (before.savedLength &&
        (!before.saved || !ReadAt(file, position, before.saved, before.savedLength)))
        return false;  // nothing written yet
    if ((lineBreak && !WriteAt(file, size, kLineBreak, sizeof kLineBreak)) ||
        !WriteAt(file, position, text, length)) {
        Restore(file, before);
        return false;
    }
    return true;
}

// Opens the file to edit; an appending edit creates a missing file (never
// replacing one that exists but cannot be opened). *created tells which.
HANDLE OpenEditedFile(const char* path, bool append, bool* created) {
    *created = false;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || !append) return file;
    file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    *created = file != INVALID_HANDLE_VALUE;
    return file;
}

// True when the edit was written.
bool EditOpenFile(HANDLE file, const FileEditView& edit, char* text, uint32_t length,
                  uint32_t capacity) {
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0)
        return false;  // beyond what a 32-bit position can address
    uint32_t position = 0;
    bool lineBreak = false;
    if (edit.flags & kEditAppend) {
        lineBreak = (edit.flags & kEditNewLine) && NeedsLineBreak(file, size);
        position = size + (lineBreak ? sizeof kLineBreak : 0);
    } else if (edit.offset != kNoEditOffset) {
        position = edit.offset;
    } else if (edit.patternLength == 0 || !PositionAfterPattern(file, size, edit, &position)) {
        return false;
    }
    FileEditHookBlock block = {g_engine.destinationPath, position, text, length};
    CallHook(kHookFileEdit, &block);
    if (block.length == 0) return false;
    const uint32_t written = block.length < capacity ? block.length : capacity;
    return WriteEdit(file, lineBreak, block.position, text, written, size);
}

void ApplyFileEdit(const FileEditView& edit) {
    if (!ResolveListFile(edit.file)) return;
    uint32_t length = 0, capacity = 0;
    OwnedBlock text(ExpandListText(edit.text, 0, &length, &capacity));
    if (!text.As<char>() || length == 0) return;
    bool created = false;
    OwnedHandle file(OpenEditedFile(g_engine.destinationPath, edit.flags & kEditAppend, &created));
    if (!file.IsValid()) return;
    const bool edited = EditOpenFile(file.Get(), edit, text.As<char>(), length, capacity);
    file.Close();
    if (created && !edited) DeleteFileA(g_engine.destinationPath);  // leave no empty file behind
}

}  // namespace

void ApplyFileEdits() {
    VariantSlot* slot = CurrentVariantSlot();
    if (!slot) return;
    UnscrambledList list(&slot->fileEditList, kFileEditListScramble);
    FileEditView edit;
    while (NextFileEdit(&list.walk, &edit)) ApplyFileEdit(edit);
}
