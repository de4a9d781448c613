#include "engine/install_step.h"

#include <windows.h>

#include <string.h>

#include "base/byte_order.h"
#include "system/file_system.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/apply_patch.h"
#include "engine/cancel_installation.h"
#include "engine/component_registration.h"
#include "engine/decompress_entry.h"
#include "engine/deferred_files.h"
#include "engine/destination.h"
#include "engine/downloads.h"
#include "engine/engine_state.h"
#include "engine/entry_data.h"
#include "engine/entry_file_times.h"
#include "engine/file_placement.h"
#include "engine/message_text.h"
#include "engine/output_file.h"
#include "engine/progress_report.h"
#include "engine/temp_beside.h"
#include "engine/temp_files.h"
#include "system/activity_log.h"
#include "system/fonts.h"
#include "package/archive_stream.h"
#include "package/chunk_ids.h"
#include "package/setup_package.h"
#include "package/variant_texts.h"

namespace {

enum : int { kStepAgain = 1, kStepEnd = 0 };

unsigned EntryStartPercent() {
    const uint64_t n = g_package.entryCount;
    return n ? static_cast<unsigned>(g_engine.currentIndex * 100 / n) : 0;
}

unsigned EntryEndPercent() {
    const uint64_t n = g_package.entryCount;
    return n ? static_cast<unsigned>((g_engine.currentIndex + 1) * 100 / n) : 0;
}

void ReportEnd() {
    if (g_package.entryCount) SetProgressPercent(EntryEndPercent());
}

// An uninstaller that already carries a log ends with an end record whose flag
// 0x2 says so; such a file stays and its log is extended later.
bool EndsWithLogEndRecord(const char* path) {
    OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    uint8_t tail[kChunkHeaderSize];
    DWORD got = 0;
    return file.IsValid() &&
           SetFilePointer(file.Get(), -static_cast<LONG>(sizeof tail), nullptr, FILE_END) !=
               INVALID_SET_FILE_POINTER &&
           ReadFile(file.Get(), tail, sizeof tail, &got, nullptr) && got == sizeof tail &&
           ReadU16(tail) == kChunkEnd && (ReadU16(tail + 2) & kEndRecordLogComplete);
}

// Decompresses the entry's member into `out`, from its part file when one is
// given, else from the archive. False with the error set, or without one
// when a cancel was requested.
bool Extract(OutputFile* out, const FileEntry* entry, PackageFile* part, const char* name,
             uint32_t* count, uint32_t* sum) {
    if (!part && !PositionAtEntryData(EntryArchiveOffset(entry))) return false;
    // The reader gets the archive's own handle slot, never a copy, so that it
    // follows the volumes it opens itself.
    int rc = DecompressEntry(OutputFor(out, EntryFileSize(entry)), part ? part : &g_archive.volume,
                             EntryStoredSize(entry), count, sum);
    // Reads fail once a cancel is requested, and that is no failure of the
    // data; a request during the last read leaves a complete file, which must
    // not be placed all the same.
    if (InstallationStopped()) return false;
    if (rc == kEntryOk) return true;
    MapDecompressResult(rc, name, out->diskFull);
    return false;
}

// The progress of one entry: a part fetched for it takes the first half of
// what is left, after which the entry goes on from there.
struct EntryProgress {
    unsigned start, end;
};

// The part file of `entry`, fetched (or found) with the first half of the
// progress left; null with the error set (or after a cancel).
PackageFile ObtainEntryPart(const FileEntry* entry, EntryProgress* progress) {
    const unsigned from = progress->start;
    progress->start += (progress->end - progress->start) / 2;
    return ObtainPart(entry, from, progress->start);
}

// A patch entry: its source entry's data into the temp file, checked, then
// rebuilt into the new file under the temp file's name. The file is closed
// on return. False to stop.
bool BringPatchedData(FileEntry* entry, OwnedHandle* file, PackageFile* patchPart,
                      EntryProgress* progress) {
    const char* temp = g_engine.tempPath;
    const FileEntry* source = EntryAt(EntryDataVariant(entry), EntryDataIndex(entry));
    if (!source) {
        SetInstallError(kErrorUnreadable, EntryString(entry, kRelativePath));
        return false;
    }
    const uint32_t sourceFlags = EntryFlags(source);
    if (sourceFlags & kCopyFromSetupFolder) {
        file->Close();  // the copy overwrites the empty temp file
        if (!CopyFromSetupFolder(temp, g_runState.packagePath, EntryString(entry, kRelativePath)))
            return false;
    } else {
        const bool downloaded = (sourceFlags & kDownloaded) != 0;
        OwnedPackageFile sourcePart(downloaded ? ObtainEntryPart(source, progress) : nullptr);
        if (downloaded && !sourcePart.Get()) return false;
        PackageFile sourceFile = sourcePart.Get();
        OutputFile out = {file->Get(), false};
        uint32_t count = 0, sum = 0;
        const bool ok = Extract(&out, source, sourceFile ? &sourceFile : nullptr,
                                EntryString(source, kRelativePath), &count, &sum);
        file->Close();
        if (!ok) return false;
        if ((count != EntryFileSize(source) || sum != EntryFileSum(source)) &&
            !AskContinueOnDataError())
            return false;
    }
    return ApplyPatch(entry, temp, progress->start, progress->end, patchPart) == 1;
}

// Brings the entry's data into its temp file, open as `file`. The file stays
// open when its data came from the archive and checked out, so that it can be
// renamed through that handle; otherwise it is closed. False to stop.
bool BringData(FileEntry* entry, uint16_t kind, OwnedHandle* file) {
    const char* temp = g_engine.tempPath;
    const char* name = EntryString(entry, kRelativePath);
    const uint32_t flags = EntryFlags(entry);
    if (flags & kCopyFromSetupFolder) {
        file->Close();  // the copy overwrites the empty temp file
        return CopyFromSetupFolder(temp, g_runState.packagePath, name);
    }
    EntryProgress progress = {EntryStartPercent(), EntryEndPercent()};
    const bool downloaded = (flags & kDownloaded) && !(kind & kKindUninstaller);
    OwnedPackageFile ownPart(downloaded ? ObtainEntryPart(entry, &progress) : nullptr);
    if (downloaded && !ownPart.Get()) return false;
    PackageFile partFile = ownPart.Get();
    PackageFile* part = partFile ? &partFile : nullptr;
    if (kind & kKindPatch) return BringPatchedData(entry, file, part, &progress);
    OutputFile out = {file->Get(), false};
    bool ok = true;
    uint32_t count = 0, sum = 0;
    if (kind & kKindUninstaller) {
        const Block& program = g_package.uninstaller;
        if (!WriteOutput(&out, program.data, program.length)) {
            SetInstallError(out.diskFull ? kErrorDiskFull : kErrorCannotWrite, temp);
            ok = false;
        }
        ok = ok && Extract(&out, entry, nullptr, name, nullptr, nullptr);
    } else {
        ok = Extract(&out, entry, part, name, &count, &sum);
        if (ok) SetEntryFileTimes(out.handle, entry);
    }
    if (!ok) return false;
    if (!(kind & kKindUninstaller) &&
        (count != EntryFileSize(entry) || sum != EntryFileSum(entry))) {
        file->Close();  // before a question may keep the user a while
        return AskContinueOnDataError();
    }
    return true;
}

// The new file into its temp file, and from there into place.
bool Install(FileEntry* entry, uint16_t kind, int inUse) {
    const char* destination = g_engine.destinationPath;
    const char* temp = g_engine.tempPath;
    if (LookupMessage(kMsgShowCurrentFile)[0]) ShowCurrentFile(destination);
    CreateFolderPath(destination);
    OwnedHandle file(CreateTempBeside(destination, g_engine.tempPath));
    if (!file.IsValid()) {
        LogSystemFailure(GetLastError(), "Could not create a file beside %s", destination);
        // tempPath is empty: nothing of ours to delete.
        SetInstallError(kErrorCannotCreate, destination);
        return false;
    }
    if (!BringData(entry, kind, &file)) return false;

    const uint32_t folderKind = EntryFolderKind(entry);
    if (folderKind == kFontsFolder && GetFileAttributesA(destination) != INVALID_FILE_ATTRIBUTES) {
        // A font in the session's font table is held open by the system.
        RemoveFont(destination);
        inUse = IsFileInUse(destination);
    }
    if (folderKind == kSharedSystemFolder || (EntryFlags(entry) & kSelfRegister)) {
        file.Close();
        if (!SetDeferredPath(static_cast<uint32_t>(g_engine.currentIndex), temp)) {
            SetInstallError(kErrorOutOfMemory, nullptr);
            return false;
        }
        SetEntryStatus(entry, kStatusDeferred);
        return true;  // the temp file now belongs to the deferred list
    }
    return PlaceWrittenFile(entry, temp, &file, inUse != 0);
}

int Complete(FileEntry* entry, uint16_t kind) {
    // The file belongs to its destination now; one that waits for the restart
    // still has its temp name, which a registry import reads.
    if (kind & kKindUninstaller) SetEntryStatus(entry, kStatusNone);
    IntegrateInstalledFile(entry, g_engine.tempPath);
    g_engine.tempPath[0] = 0;
    const uint32_t flags = EntryFlags(entry);
    if (flags & kScreenSaver) g_engine.screenSaverEntry = entry;
    if (flags & kLockCancel) g_engine.cancelLocked = true;
    ReportEnd();
    return kStepAgain;
}

}  // namespace

int MapDecompressResult(int code, const char* name, bool diskFull) {
    if (code == kEntryWriteError || code == kEntryReadError)
        LogSystemFailure(GetLastError(), "Could not %s %s",
                         code == kEntryWriteError ? "write" : "read the data of", name);
    int error = kErrorInvalidData;
    if (code == kEntryNoMemory)
        error = kErrorOutOfMemory;
    else if (code == kEntryReadError && g_archive.volumeDamaged) {
        // The next volume failed its digest: the volume is to blame, not the file.
        error = kErrorPackageDamaged;
        name = g_runState.volumePath;
    } else if (code == kEntryReadError)
        error = kErrorUnreadable;
    else if (code == kEntryWriteError)
        error = diskFull ? kErrorDiskFull : kErrorCannotWrite;
    SetInstallError(error, name);
    return error;
}

bool AskContinueOnDataError() {
    if (g_runState.continueOnDataError) return true;
    // Unattended, nobody is there to answer: a damaged file is not installed.
    if (!g_runState.silent && LookupMessage(kMsgDataErrorQuestion)[0] &&
        AskAboutPath(kMsgDataErrorQuestion, g_engine.destinationPath))
        return true;
    SetInstallError(kErrorDataMismatch, g_engine.destinationPath);
    return false;
}

int InstallStep() {
    EngineState& engine = g_engine;
    // A cancel requested since the last step (or one this step's reads saw)
    // is honoured here, by the step that owns the archive and the temp files.
    if (HonourCancelRequest()) return kStepEnd;
    if (engine.downloadPending) {
        if (!DownloadStep()) {
            HonourCancelRequest();
            return kStepEnd;
        }
        if (engine.downloadPending) return kStepAgain;
        // Every part is here: the file loop starts in this same step.
        engine.errorState = kErrorNone;
        ReportDownloadsDone();
        if (!g_package.entryCount) return kStepEnd;
        SetProgressPercent(0);
    }
    engine.tempPath[0] = 0;
    FileEntry* entry;
    uint16_t kind;
    int inUse;
    for (;;) {
        if (++engine.currentIndex >= static_cast<int32_t>(g_package.entryCount)) {
            engine.currentIndex = static_cast<int32_t>(g_package.entryCount);
            return kStepEnd;
        }
        entry = engine.currentEntry;
        engine.currentEntry = NextEntry(entry);
        kind = EntryKindStatus(entry);
        SetEntryStatus(entry, kStatusNone);
        inUse = ResolveDestination(entry);
        if (!engine.destinationPath[0]) {
            // A file that should be installed but whose path does not fit
            // must not vanish from the installation unnoticed.
            if (engine.destinationTooLong && IsEntryForThisSystem(entry) &&
                !(EntryFlags(entry) & kStayInSetupFolder)) {
                SetInstallError(kErrorCannotCreate, EntryString(entry, kRelativePath));
                return kStepEnd;
            }
            continue;
        }
        if (kind & kKindUninstaller) {
            lstrcpynA(engine.uninstallerPath, engine.destinationPath, kPathCapacity);
            // Without an uninstaller program there is nothing to install that
            // could uninstall anything: no file, no log, no registration.
            if (!g_package.uninstaller.length) {
                engine.uninstallerPath[0] = 0;
                continue;
            }
            if (VariantFlags(g_package.currentTexts) & kExtendUninstaller) {
                if (EndsWithLogEndRecord(engine.destinationPath)) continue;
                engine.uninstallerPath[0] = 0;
            }
        }
        break;
    }
    const uint32_t flags = EntryFlags(entry);
    if ((flags & kStayInSetupFolder) || !IsEntryForThisSystem(entry)) {
        ReportEnd();
        return kStepAgain;
    }
    if (flags & kLogOnly) {
        CreateFolderPath(engine.destinationPath);
        ReportEnd();
        return kStepAgain;
    }
    const bool keep = (flags & kOnlyIfAbsent)
                          ? CanOpenForReading(engine.destinationPath)
                          : inUse && FileMatches(engine.destinationPath, EntryFileSize(entry),
                                                 EntryFileSum(entry));
    if (keep) {
        LogActivity((flags & kOnlyIfAbsent) ? "Kept %s, which exists already"
                                            : "Kept %s, which is in use and the same file",
                    engine.destinationPath);
        SetEntryStatus(entry, kStatusKept);
        return Complete(entry, kind);
    }
    if (Install(entry, kind, inUse)) return Complete(entry, kind);
    // Stopped: nothing of this entry may stay behind.
    if (engine.tempPath[0]) DeleteFileA(engine.tempPath);
    engine.tempPath[0] = 0;
    HonourCancelRequest();
    return kStepEnd;
}
