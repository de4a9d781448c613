#include <windows.h>

#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/engine_state.h"
#include "engine/file_placement.h"
#include "engine/temp_beside.h"
#include "package/rotate_sum.h"
#include "system/activity_log.h"
#include "system/file_system.h"
#include "system/rename_open_file.h"
#include "system/restart_operations.h"

namespace {

enum : DWORD { kSumBlock = 16384, kCompareBlock = 8192 };

HANDLE OpenForReading(const char* path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ScheduleReplacement(FileEntry* entry, const char* temp) {
    if (!ScheduleAtRestart(g_engine.destinationPath, temp)) return false;
    g_runState.restartState = kRestartNeeded;
    SetEntryStatus(entry, kStatusAtRestart);
    return true;
}

bool SameContents(HANDLE a, HANDLE b, uint8_t* blockA, uint8_t* blockB) {
    for (;;) {
        DWORD gotA = 0, gotB = 0;
        if (!ReadFile(a, blockA, kCompareBlock, &gotA, nullptr) ||
            !ReadFile(b, blockB, kCompareBlock, &gotB, nullptr) || gotA != gotB)
            return false;
        if (gotA == 0) return true;
        if (memcmp(blockA, blockB, gotA) != 0) return false;
    }
}

// Replacing in one step keeps the old file whole if anything goes wrong. The
// 9x family has no such call: the old file is moved aside first and put back
// when the new one cannot take its place, so a failed rename never loses
// both. False with the system's error of the step that failed.
bool ReplaceFile(const char* temp, const char* destination) {
    if (g_runState.isNt) return MoveFileExA(temp, destination, MOVEFILE_REPLACE_EXISTING) != 0;
    char aside[kPathCapacity];
    if (!MoveAside(destination, aside)) return false;
    if (MoveFileA(temp, destination)) {
        DeleteFileA(aside);
        return true;
    }
    const DWORD error = GetLastError();
    MoveFileA(aside, destination);
    SetLastError(error);
    return false;
}

bool IsInUseError(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}

// True when the file at `path` has `size` bytes, exactly those of `other`.
bool HoldsSameBytes(const char* path, const char* other, uint32_t size) {
    OwnedHandle old(OpenForReading(path));
    DWORD high = 0;
    if (!old.IsValid() || GetFileSize(old.Get(), &high) != size || high != 0) return false;
    OwnedHandle fresh(OpenForReading(other));
    OwnedBlock blockA(AllocateBlock(kCompareBlock)), blockB(AllocateBlock(kCompareBlock));
    return fresh.IsValid() && blockA.As<uint8_t>() && blockB.As<uint8_t>() &&
           SameContents(old.Get(), fresh.Get(), blockA.As<uint8_t>(), blockB.As<uint8_t>());
}

}  // namespace

namespace {

// What follows every placement: a failure is recorded, the outcome logged,
// and the read-only attribute set where the entry asks for it.
bool EndPlacement(FileEntry* entry, const char* temp) {
    const char* destination = g_engine.destinationPath;
    const uint16_t status = EntryKindStatus(entry);
    if (status == kStatusFailed) {
        LogSystemFailure(GetLastError(), "Could not replace %s", destination);
        SetInstallError(kErrorAccessDenied, destination);
        return false;
    }
    if (status == kStatusAtRestart)
        LogActivity("Scheduled %s to be replaced at the next restart (it is in use)", destination);
    else
        LogActivity(status == kStatusUpdated ? "Replaced %s" : "Installed %s", destination);
    // A file waiting for the restart keeps its name until then: the
    // attribute goes on the temp file, which becomes the destination.
    if (EntryMoreFlags(entry) & kSetReadOnly)
        AddReadOnlyAttribute(status == kStatusAtRestart ? temp : destination);
    return true;
}

void MoveOver(FileEntry* entry, const char* temp, bool destinationExists);

}  // namespace

bool PlaceFile(FileEntry* entry, const char* temp, bool inUse) {
    if (inUse) {
        if (!ScheduleReplacement(entry, temp)) SetEntryStatus(entry, kStatusFailed);
    } else {
        MoveIntoPlace(entry, temp);
    }
    return EndPlacement(entry, temp);
}

bool PlaceWrittenFile(FileEntry* entry, const char* temp, OwnedHandle* written, bool inUse) {
    if (inUse || !written->IsValid()) {
        written->Close();
        return PlaceFile(entry, temp, inUse);
    }
    const RenameResult renamed = RenameOpenFile(written->Get(), g_engine.destinationPath);
    // Whatever happened, the ways by path below need the file closed.
    written->Close();
    if (renamed == kRenamed)
        SetEntryStatus(entry, kStatusInstalled);
    else
        MoveOver(entry, temp, renamed == kRenameNameTaken);
    return EndPlacement(entry, temp);
}

bool FileMatches(const char* path, uint32_t size, uint32_t sum) {
    OwnedHandle file(OpenForReading(path));
    DWORD high = 0;
    if (!file.IsValid() || GetFileSize(file.Get(), &high) != size || high != 0) return false;
    OwnedBlock block(AllocateBlock(kSumBlock));
    if (!block.As<uint8_t>()) return false;
    uint32_t s = 0;
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file.Get(), block.As<uint8_t>(), kSumBlock, &got, nullptr) != 0) && got)
        s = RotateSum(block.As<uint8_t>(), got, s);
    return ok && s != 0 && s == sum;
}

void CompareOrScheduleRestart(FileEntry* entry, const char* temp) {
    if (HoldsSameBytes(g_engine.destinationPath, temp, EntryFileSize(entry))) {
        DeleteFileA(temp);
        SetEntryStatus(entry, kStatusUpdated);
        return;
    }
    ScheduleReplacement(entry, temp);
}

void MoveIntoPlace(FileEntry* entry, const char* temp) { MoveOver(entry, temp, false); }

namespace {

void MoveOver(FileEntry* entry, const char* temp, bool destinationExists) {
    const char* destination = g_engine.destinationPath;
    SetEntryStatus(entry, kStatusFailed);
    // Most destinations are new: a plain rename, which refuses to replace
    // anything, answers whether one exists in the same step.
    if (!destinationExists && MoveFileA(temp, destination)) {
        SetEntryStatus(entry, kStatusInstalled);
        return;
    }
    DWORD attributes = GetFileAttributesA(destination);
    // Gone since the first try found it: the plain rename after all.
    if (attributes == INVALID_FILE_ATTRIBUTES && destinationExists &&
        MoveFileA(temp, destination)) {
        SetEntryStatus(entry, kStatusInstalled);
        return;
    }
    // A folder in the way can be neither replaced nor scheduled: a rename at
    // the next restart would fail then, and on every restart after.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) SetFileAttributesA(destination, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (ReplaceFile(temp, destination)) {
        if (readOnly) AddReadOnlyAttribute(destination);
        SetEntryStatus(entry, kStatusUpdated);
        return;
    }
    const DWORD error = GetLastError();
    if (readOnly || IsInUseError(error)) {
        CompareOrScheduleRestart(entry, temp);
        // A destination that stays where it is keeps its attribute.
        if (readOnly && EntryKindStatus(entry) == kStatusUpdated)
            SetFileAttributesA(destination, attributes);
    }
}

}  // namespace
