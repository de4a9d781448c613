// The uninstall log that the installer appends to the installed uninstaller:
// sections with 8-byte headers (tag, flags, size), written through one open
// file. Write failures are remembered rather than reported at each call, so
// that the log is marked complete only when every byte of it reached the file.
#pragma once
#include <windows.h>
#include <stdint.h>

struct UninstallLog {
    HANDLE file;
    bool failed;  // some write or seek did not succeed
    // Where g_madeFolders stood when the shortcuts began: the folders made
    // from there on were made for shortcuts.
    uint32_t shortcutFoldersFrom;
};

void WriteLogBytes(UninstallLog* log, const void* bytes, uint32_t length);
void WriteLogByte(UninstallLog* log, uint8_t value);
void WriteLogU32(UninstallLog* log, uint32_t value);
// A u16 length, then the text's bytes without a terminator.
void WriteLogString(UninstallLog* log, const char* text);
// The same for the first `length` bytes of `text`.
void WriteLogText(UninstallLog* log, const char* text, uint32_t length);

uint32_t LogPosition(UninstallLog* log);
void SeekLog(UninstallLog* log, uint32_t position);

// Writes a section header (tag, flags 0, size 0) and a zero u32 count at the
// current position and returns where the header starts.
uint32_t StartLogSection(UninstallLog* log, uint16_t tag);
// Rewrites the header at `headerPosition` with the size of everything written
// after it, and the count that follows it; then continues at the end.
void FinishLogSection(UninstallLog* log, uint32_t headerPosition, uint16_t tag, uint32_t count);
