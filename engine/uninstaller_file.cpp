#include <windows.h>

#include "base/byte_order.h"
#include "engine/engine_state.h"
#include "engine/installed_files_log.h"
#include "engine/uninstaller_file.h"
#include "package/program_image.h"
#include "package/uninstall_log_layout.h"
#include "system/file_system.h"

namespace {

// A certificate table entry starts with its length, revision and type.
const uint32_t kCertificateEntryHeader = 8;

bool IsEndRecord(const uint8_t* header) {
    return ReadU16(header) == kChunkEnd && ReadU32(header + 4) == 0;
}

void WriteEndRecord(UninstallLog* log, uint16_t flags) {
    uint8_t header[kChunkHeaderSize];
    WriteU16(header, kChunkEnd);
    WriteU16(header + 2, flags);
    WriteU32(header + 4, 0);
    WriteLogBytes(log, header, sizeof header);
}

bool FindEndRecord(UninstallerFile* file) {
    DWORD high = 0;
    const DWORD size = GetFileSize(file->handle.Get(), &high);
    if (size == INVALID_FILE_SIZE || high != 0 || size < kChunkHeaderSize) return false;
    file->endRecordAt = size - kChunkHeaderSize;
    SeekLog(&file->log, file->endRecordAt);
    DWORD got = 0;
    if (file->log.failed ||
        !ReadFile(file->handle.Get(), file->endRecord, kChunkHeaderSize, &got, nullptr) ||
        got != kChunkHeaderSize || !IsEndRecord(file->endRecord))
        return false;
    SeekLog(&file->log, file->endRecordAt);
    return !file->log.failed;
}

// Read back rather than summed while written: the sections' headers are
// rewritten after their records, and what counts is what reached the disk.
void WriteDigest(UninstallLog* log, uint32_t from) {
    const uint32_t end = LogPosition(log);
    SeekLog(log, from);
    uint32_t digest = 0;
    uint8_t buffer[2048];
    for (uint32_t at = from; at < end && !log->failed;) {
        const DWORD want = end - at < sizeof buffer ? end - at : sizeof buffer;
        DWORD got = 0;
        if (!ReadFile(log->file, buffer, want, &got, nullptr) || got != want) log->failed = true;
        digest = LogDigest(digest, buffer, want);
        at += want;
    }
    SeekLog(log, end);
    uint8_t section[kChunkHeaderSize + kLogDigestBodySize];
    WriteU16(section, kSectionLogDigest);
    WriteU16(section + 2, 0);
    WriteU32(section + 4, kLogDigestBodySize);
    WriteU32(section + kChunkHeaderSize, digest);
    WriteLogBytes(log, section, sizeof section);
}

void FindSignatureTable(UninstallerFile* file) {
    uint8_t headers[1024];
    DWORD got = 0;
    file->signatureTable = 0;
    SeekLog(&file->log, 0);
    if (file->log.failed || !ReadFile(file->handle.Get(), headers, sizeof headers, &got, nullptr))
        return;
    const uint32_t security = SecurityDirectoryAt(headers, got);
    if (!security || !ReadU32(headers + security + 4)) return;
    file->signatureTable = ReadU32(headers + security);
    file->tableSizeField = security + 4;
}

void OverwriteU32(UninstallLog* log, uint32_t at, uint32_t value) {
    uint8_t bytes[4];
    WriteU32(bytes, value);
    SeekLog(log, at);
    WriteLogBytes(log, bytes, sizeof bytes);
}

// Pads the log so that the table, sealed by a digest section and an end
// record, ends on 8 bytes, and sets its size and its one entry's length to
// reach that end.
void GrowSignatureTable(UninstallerFile* file) {
    UninstallLog* log = &file->log;
    const uint32_t at = LogPosition(log);
    const uint32_t sealed =
        at + 2 * kChunkHeaderSize + kLogDigestBodySize + kChunkHeaderSize - file->signatureTable;
    const uint32_t padding = (8 - sealed % 8) % 8;
    uint8_t section[kChunkHeaderSize + 8] = {};
    WriteU16(section, kSectionLogPadding);
    WriteU32(section + 4, padding);
    WriteLogBytes(log, section, kChunkHeaderSize + padding);
    OverwriteU32(log, file->tableSizeField, sealed + padding);
    OverwriteU32(log, file->signatureTable, sealed + padding);
    SeekLog(log, at + kChunkHeaderSize + padding);
}

}  // namespace

bool OpenUninstallerFile(UninstallerFile* file) {
    *file->handle.Receive() =
        CreateFileA(g_engine.uninstallerPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    file->log.file = file->handle.Get();
    file->log.failed = false;
    file->log.shortcutFoldersFrom = g_madeFolders.length;
    if (file->handle.IsValid()) FindSignatureTable(file);
    if (file->handle.IsValid() && FindEndRecord(file)) {
        // Headers that put the table after the log's end are no signed
        // uninstaller's; growing such a "table" would write past the file.
        if (file->signatureTable >= file->endRecordAt) file->signatureTable = 0;
        return true;
    }
    file->handle.Close();
    return false;
}

void FinishUninstallerFile(UninstallerFile* file) {
    UninstallLog* log = &file->log;
    if (!log->failed) LogMadeFolders(log);
    if (!log->failed && file->signatureTable) GrowSignatureTable(file);
    if (!log->failed)
        WriteDigest(log, file->signatureTable ? file->signatureTable + kCertificateEntryHeader : 0);
    if (!log->failed) WriteEndRecord(log, kEndRecordLogComplete);
    if (!log->failed) return;
    // Putting the old end record back rewrites bytes the file already has,
    // which a full disk still allows; cutting the file needs no room at all.
    SeekLog(log, file->endRecordAt);
    WriteLogBytes(log, file->endRecord, kChunkHeaderSize);
    SeekLog(log, file->endRecordAt + kChunkHeaderSize);
    SetEndOfFile(log->file);
}
