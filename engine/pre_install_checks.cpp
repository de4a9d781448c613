#include <windows.h>

#include "base/run_state.h"
#include "engine/deferred_files.h"
#include "engine/destination.h"
#include "engine/downloads.h"
#include "engine/engine_state.h"
#include "engine/file_placement.h"
#include "engine/folder_checks.h"
#include "engine/other_variants.h"
#include "engine/package_check.h"
#include "engine/pre_install_checks.h"
#include "engine/version_check.h"
#include "integration/extension_hooks.h"
#include "package/archive_stream.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"
#include "system/activity_log.h"
#include "system/file_system.h"

namespace {

uint64_t RoundUp(uint64_t size, uint64_t unit) { return (size + unit - 1) / unit * unit; }

// Parts to fetch before the file loop: the entry's own, and a patch's
// source part, which the loop needs to rebuild the file even when the patch
// itself lies in the archive.
void ListDownloads(const FileEntry* entry) {
    if (EntryFlags(entry) & kDownloaded) {
        g_engine.downloadPending = true;
        AddToDownloadList(entry);
    }
    if (EntryKindStatus(entry) & kKindPatch) {
        const FileEntry* source = EntryAt(EntryDataVariant(entry), EntryDataIndex(entry));
        if (source && (EntryFlags(source) & kDownloaded)) {
            g_engine.downloadPending = true;
            AddToDownloadList(source);
        }
    }
}

// The per-entry decisions the file loop relies on, taken before it starts.
void PrepareEntries() {
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        const uint32_t flags = EntryFlags(entry);
        if ((flags & (kStayInSetupFolder | kLogOnly)) ||
            (EntryKindStatus(entry) & kKindUninstaller))
            continue;
        if (!IsEntryForThisSystem(entry)) {
            // Entries for other systems never run, register or become the
            // screen saver, whatever later steps look at.
            SetEntryFlags(entry, flags & kForeignEntryKeepMask);
            continue;
        }
        const int inUse = ResolveDestination(entry);
        const char* destination = g_engine.destinationPath;
        if ((flags & kOnlyIfAbsent) && CanOpenForReading(destination)) continue;
        if (!destination[0]) continue;
        if (inUse && FileMatches(destination, EntryFileSize(entry), EntryFileSum(entry))) continue;
        if ((flags & kHasVersionBlock) && !ShouldReplaceVersioned(entry)) {
            SetEntryFlags(entry, flags | kOnlyIfAbsent);
            continue;
        }
        ListDownloads(entry);
    }
}

}  // namespace

int CheckDiskSpaceAndUse() {
    uint32_t unitKb = 1;
    const int32_t free = GetFreeSpaceKb(g_runState.installFolder, &unitKb);
    const uint64_t unit = static_cast<uint64_t>(unitKb) * 1024;
    uint64_t need = 0, largest = 0;
    int result = 0;
    g_engine.writeProtectedFound = false;
    const bool fullSizes = (VariantFlags(g_package.currentTexts) & kCountFullSizes) != 0;
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        const uint32_t flags = EntryFlags(entry);
        if ((flags & (kStayInSetupFolder | kLogOnly)) || !IsEntryForThisSystem(entry)) continue;
        const uint64_t f = RoundUp(EntryFileSize(entry), unit);
        if (f > largest) largest = f;
        const bool font = EntryFolderKind(entry) == kFontsFolder;
        if (fullSizes && !font && !(flags & kCheckInUse)) {
            need += f;
            continue;
        }
        const int inUse = ResolveDestination(entry);
        const char* destination = g_engine.destinationPath;
        if (!destination[0]) continue;
        // FindFirstFileA rather than GetFileAttributesExA, which Windows 95
        // lacks: an import it cannot resolve would stop the program loading.
        WIN32_FIND_DATAA existing;
        const HANDLE found = FindFirstFileA(destination, &existing);
        if (found == INVALID_HANDLE_VALUE) {
            need += f;
            continue;
        }
        FindClose(found);
        const uint64_t existingSize = RoundUp(
            (static_cast<uint64_t>(existing.nFileSizeHigh) << 32) | existing.nFileSizeLow, unit);
        if (f > existingSize) need += f - existingSize;
        if (font) SetEntryFlags(entry, flags | kKeepOnUninstall);
        if ((existing.dwFileAttributes & FILE_ATTRIBUTE_READONLY) && !font)
            g_engine.writeProtectedFound = true;
        if ((flags & kCheckInUse) && !(result & kCheckedFileInUse) &&
            (inUse || IsFileInUse(destination))) {
            result |= kCheckedFileInUse;
            lstrcpynA(g_engine.errorDetail, destination, kPathCapacity);
        }
    }
    // The largest file is counted once more: it needs room while its temp file
    // and the old file exist side by side.
    if (free != kFreeSpaceUnknown && (largest + need) / 1024 >= static_cast<uint32_t>(free))
        result |= kNotEnoughSpace;
    return result;
}

bool BeginInstallation() {
    LogActivity("Installing into %s", g_runState.installFolder[0] ? g_runState.installFolder
                                                                  : "(no installation folder)");
    g_engine.currentEntry = g_package.firstEntry;
    g_engine.currentIndex = -1;
    g_engine.errorState = kErrorNone;
    // Before any check that may create the folder or act on the package's
    // lists: a damaged package must not get that far.
    if (!CheckPackageDigest()) return false;
    if (!CheckRequiredFile()) {
        SetInstallError(kErrorRequiredFile, nullptr);
        return false;
    }
    g_engine.folderChecked = true;
    if (g_engine.folderValidated) {
        const int r = CreateAgreedFolder();
        if (r != 0) {
            SetInstallError(r, nullptr);
            return false;
        }
    } else {
        const int r = ValidateFolder(true);
        if (r != 0) {
            SetInstallError(r, r == kErrorSystem ? g_runState.installFolder : nullptr);
            return false;
        }
        int b = CheckDiskSpaceAndUse();
        if (b & kNotEnoughSpace) {
            g_engine.errorState = kErrorNotEnoughSpace;
            return false;
        }
        if (b & kCheckedFileInUse) {
            g_engine.errorState = kErrorFileInUse;
            return false;
        }
        g_engine.folderValidated = true;
    }
    if (ConfigFlags(g_package.config) & kRemoveOtherVariants) UninstallOtherVariants();
    g_engine.downloadPending = false;
    ResetDownloadList();
    PrepareEntries();
    if (g_engine.downloadPending) g_engine.downloadPending = StartDownloadPhase();
    // The extension library may still refuse to start. Nothing is installed
    // then, which must not read as a success: the refusal counts as declined
    // (no message of its own), like a question the user answered with No.
    if (CallHook(kHookInstallStart, nullptr) == 0) {
        SetInstallError(kErrorDeclined, nullptr);
        return false;
    }
    if (!ResetDeferredFiles(g_package.entryCount)) {
        SetInstallError(kErrorOutOfMemory, nullptr);
        return false;
    }
    lstrcpynA(g_runState.volumePath, g_runState.packagePath, kPathCapacity);
    if (!OpenArchive()) {
        SetInstallError(kErrorCannotOpen, g_runState.volumePath);
        return false;
    }
    g_engine.installRunning = true;
    return true;
}
