#include "engine/output_file.h"

WriteFileFn g_engineWriteFile = WriteFile;

bool WriteOutput(OutputFile* file, const void* data, DWORD length) {
    DWORD written = 0;
    BOOL ok = g_engineWriteFile(file->handle, data, length, &written, nullptr);
    if (ok && written == length) return true;
    // A short write without an error is a full disk too: nothing else stops a
    // write to a local file half way.
    DWORD error = ok ? ERROR_DISK_FULL : GetLastError();
    file->diskFull = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    return false;
}

namespace {
bool WriteBlock(void* sink, const void* data, uint32_t length) {
    return WriteOutput(static_cast<OutputFile*>(sink), data, length);
}
}  // namespace

EntryOutput OutputFor(OutputFile* file, uint32_t limit) {
    return EntryOutput{WriteBlock, file, limit};
}
