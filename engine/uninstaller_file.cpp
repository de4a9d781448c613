#include <windows.h>

#include "base/byte_order.h"
#include "engine/engine_state.h"
#include "engine/uninstaller_file.h"

namespace {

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

}  // namespace

bool OpenUninstallerFile(UninstallerFile* file) {
    *file->handle.Receive() =
        CreateFileA(g_engine.uninstallerPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    file->log.file = file->handle.Get();
    file->log.failed = false;
    if (file->handle.IsValid() && FindEndRecord(file)) return true;
    file->handle.Close();
    return false;
}

void FinishUninstallerFile(UninstallerFile* file) {
    UninstallLog* log = &file->log;
    if (!log->failed) WriteEndRecord(log, kEndRecordLogComplete);
    if (!log->failed) return;
    // Putting the old end record back rewrites bytes the file already has,
    // which a full disk still allows; cutting the file needs no room at all.
    SeekLog(log, file->endRecordAt);
    WriteLogBytes(log, file->endRecord, kChunkHeaderSize);
    SeekLog(log, file->endRecordAt + kChunkHeaderSize);
    SetEndOfFile(log->file);
}
