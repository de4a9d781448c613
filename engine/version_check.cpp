/*
 * Decides whether a file entry may overwrite the existing file at the destination path by reading
 * that file's version resource through the version library. ShouldReplaceVersioned fetches the
 * resource into an allocated block, and Decide compares it with the entry's version block, asking
 * the user when the run is not silent. Failing to read the resource answers 1.
 */
#include "engine/version_check.h"

#include <windows.h>

#include "base/byte_order.h"
#include "base/memory.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/message_text.h"
#include "engine/pre_install_checks.h"
#include "integration/version_library.h"
#include "package/variant_texts.h"

namespace {

// The version block holds the wanted version's high and low words at offsets 0 and 4, and the
// language in the low 16 bits of the word at offset 16.
int Decide(FileEntry* entry, const VersionLibrary* version, void* info) {
    const uint8_t* block = EntryVersionBlock(entry);
    const uint32_t flags = EntryFlags(entry);
    if (flags & kCompareVersion) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (version->verQueryValue(info, "\\", reinterpret_cast<void**>(&fixed), &length) &&
            fixed && length >= sizeof *fixed) {
            const uint32_t wantMs = ReadU32(block), wantLs = ReadU32(block + 4);
            // Example: existing 2.0 (MS 0x00020000) against wanted 1.5 (MS 0x00010005) is newer;
            // equal versions are not.
            const bool newer =
                fixed->dwFileVersionMS > wantMs ||
                (fixed->dwFileVersionMS == wantMs && fixed->dwFileVersionLS > wantLs);
            if (newer) {
                // An empty message or a silent run keeps the newer file without asking.
                if (!LookupMessage(kMsgNewerVersion)[0] || g_runState.silent) return 0;
                if (!AskAboutPath(kMsgNewerVersion, g_engine.destinationPath)) return 0;
            }
        }
    }
    if (!g_runState.silent && (flags & kCompareLanguage)) {
        WORD* translation = nullptr;
        UINT length = 0;
        if (version->verQueryValue(info, "\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &length) &&
            translation && length >= 2 && translation[0] != (ReadU32(block + 16) & 0xFFFF) &&
            !AskAboutPath(kMsgOtherLanguage, g_engine.destinationPath))
            return 0;
    }
    return 1;
}

}  // namespace

int ShouldReplaceVersioned(FileEntry* entry) {
    if (!EntryVersionBlock(entry)) return 1;
    const VersionLibrary* version = GetVersionLibrary();
    if (!version || !version->getFileVersionInfoSize) return 1;
    DWORD handle = 0;
    DWORD size = version->getFileVersionInfoSize(g_engine.destinationPath, &handle);
    // Zero means the file has no version resource, so it is replaced.
    if (!size) return 1;
    void* info = AllocateBlock(size);
    int answer = 1;
    if (info && version->getFileVersionInfo(g_engine.destinationPath, 0, size, info))
        answer = Decide(entry, version, info);
    FreeBlock(info);
    return answer;
}
