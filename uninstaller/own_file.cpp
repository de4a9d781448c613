#include "uninstaller/own_file.h"

#include <windows.h>

#include "base/owned_handles.h"
#include "package/chunk_ids.h"
#include "uninstaller/logged_paths.h"

namespace {

// The program and a log of that many bytes; beyond it the file is not one the
// installer wrote, and reading it would only waste memory.
const uint32_t kMaxOwnFileSize = kMaxStubSize + kMaxChunkBody;

}  // namespace

bool ReadOwnFile(OwnFile* file, const char* original) {
    char running[kPathCapacity];
    const DWORD n = GetModuleFileNameA(nullptr, running, sizeof running);
    if (n == 0 || n >= sizeof running) return false;
    lstrcpyA(file->path, original ? original : running);
    lstrcpyA(file->folder, file->path);
    if (!CutToParent(file->folder)) return false;

    OwnedHandle handle(CreateFileA(running, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.IsValid()) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(handle.Get(), &high);
    if (size == INVALID_FILE_SIZE || high || size > kMaxOwnFileSize) return false;
    file->bytes = static_cast<uint8_t*>(AllocateBlock(size));
    if (!file->bytes) return false;
    DWORD read = 0;
    if (!ReadFile(handle.Get(), file->bytes, size, &read, nullptr) || read != size) return false;
    file->length = size;
    return true;
}
