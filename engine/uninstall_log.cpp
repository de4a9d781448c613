/*
 * Writes the uninstall log's raw bytes, length-framed strings and sections through one file
 * handle. Every failed write or seek sets the log's sticky failed flag instead of returning an
 * error. A section starts with a placeholder header and count. Its records are written next.
 * FinishLogSection then seeks back, patches both values and returns to the end. The position that
 * StartLogSection returns must therefore be passed to the matching FinishLogSection.
 */
#include "engine/uninstall_log.h"

#include "base/byte_order.h"
#include "engine/output_file.h"
#include "package/chunk_ids.h"

void WriteLogBytes(UninstallLog* log, const void* bytes, uint32_t length) {
    DWORD written = 0;
    // The engine's one write call: a full disk reaches the log as it reaches
    // every file the engine writes.
    if (!g_engineWriteFile(log->file, bytes, length, &written, nullptr) || written != length)
        log->failed = true;
}

void WriteLogByte(UninstallLog* log, uint8_t value) { WriteLogBytes(log, &value, 1); }

void WriteLogU32(UninstallLog* log, uint32_t value) {
    uint8_t bytes[4];
    WriteU32(bytes, value);
    WriteLogBytes(log, bytes, sizeof bytes);
}

void WriteLogString(UninstallLog* log, const char* text) {
    WriteLogText(log, text, static_cast<uint32_t>(lstrlenA(text)));
}

void WriteLogText(UninstallLog* log, const char* text, uint32_t length) {
    if (length > 0xFFFF) {  // cannot be framed; the log would be misread
        log->failed = true;
        return;
    }
    uint8_t prefix[2];
    WriteU16(prefix, static_cast<uint16_t>(length));
    WriteLogBytes(log, prefix, sizeof prefix);
    WriteLogBytes(log, text, length);
}

uint32_t LogPosition(UninstallLog* log) {
    // Moving by 0 from FILE_CURRENT reads the position without changing it.
    const DWORD position = SetFilePointer(log->file, 0, nullptr, FILE_CURRENT);
    if (position == INVALID_SET_FILE_POINTER) log->failed = true;
    return position;
}

void SeekLog(UninstallLog* log, uint32_t position) {
    if (SetFilePointer(log->file, static_cast<LONG>(position), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
        log->failed = true;
}

namespace {

void WriteSectionHeader(UninstallLog* log, uint16_t tag, uint32_t size) {
    uint8_t header[kChunkHeaderSize];
    WriteU16(header, tag);
    WriteU16(header + 2, 0);
    WriteU32(header + 4, size);
    WriteLogBytes(log, header, sizeof header);
}

}  // namespace

uint32_t StartLogSection(UninstallLog* log, uint16_t tag) {
    const uint32_t start = LogPosition(log);
    WriteSectionHeader(log, tag, 0);
    // The placeholder count follows the header, so the section's records begin 4 bytes after it.
    WriteLogU32(log, 0);
    return start;
}

void FinishLogSection(UninstallLog* log, uint32_t headerPosition, uint16_t tag, uint32_t count) {
    const uint32_t end = LogPosition(log);
    SeekLog(log, headerPosition);
    // The size counts everything after the 8-byte header, the count included: a header at 100 and
    // an end at 140 give 140 - 100 - 8 = 32.
    WriteSectionHeader(log, tag, end - headerPosition - kChunkHeaderSize);
    WriteLogU32(log, count);
    SeekLog(log, end);
}
