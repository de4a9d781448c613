#include "uninstaller/removal.h"

#include <windows.h>

#include "system/activity_log.h"
#include "system/dll_registration.h"
#include "system/fonts.h"
#include "system/restart_operations.h"
#include "system/shared_count.h"
#include "base/run_state.h"
#include "package/chunk_ids.h"
#include "package/uninstall_log_layout.h"
#include "uninstaller/list_removal.h"
#include "uninstaller/logged_paths.h"
#include "uninstaller/registration_removal.h"
#include "uninstaller/shell_folders.h"

namespace {

enum : DWORD { kFolderAttempts = 20, kFolderRetryMs = 100 };

enum FileResult { kGone, kRemoved, kScheduled, kNotRemoved };

// Removes the file at `path`, or schedules it for the next restart when it
// cannot be removed now (in use). A missing file is already gone.
FileResult RemoveFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return kGone;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    if (DeleteFileA(path)) return kRemoved;
    return ScheduleAtRestart(nullptr, path) ? kScheduled : kNotRemoved;
}

void Count(FileResult result, RemovalOutcome* outcome) {
    if (result == kRemoved) ++outcome->removed;
    if (result == kScheduled) ++outcome->atRestart;
    if (result == kNotRemoved) ++outcome->failed;
}

// A shared file goes only with its last user, and then only when the user
// agrees (`confirm` null: silent, it goes). Without a count of its own, it
// is not this product's to remove.
bool SharedFileGoes(const char* path, bool (*confirm)(const char*), RemovalOutcome* outcome) {
    const SharedCountResult result = DecrementSharedCount(path);
    const bool goes =
        result == kSharedLastUser &&
        (!confirm || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES || confirm(path));
    if (!goes) ++outcome->sharedKept;
    return goes;
}

// A file named in full in a log without a digest may be anything the log was
// made to say; only a shared file, whose last count decides, is taken.
bool InOwnPlaces(const RemovalItem& item, bool digested) {
    return digested || IsBelowOwnFolder(item.folder) || (item.detail & kLoggedSharedCount);
}

void RemoveLoggedFile(const RemovalItem& item, const OwnFile& own, bool digested,
                      bool (*confirmShared)(const char*), RemovalOutcome* outcome) {
    char path[kPathCapacity];
    if (!LoggedItemPath(path, sizeof path, own.folder, item)) {
        ++outcome->failed;
        return;
    }
    if (lstrcmpiA(path, own.path) == 0) return;  // the running program: last of all
    if (!InOwnPlaces(item, digested)) {
        ++outcome->notOurs;
        return;
    }
    if (item.detail & kLoggedKept) {
        // There before the installation, which only counted itself as a user.
        if (item.detail & kLoggedSharedCount) DecrementSharedCount(path);
        return;
    }
    const DWORD attributes = GetFileAttributesA(path);
    // A logged folder goes only when nothing is left in it; a user's files keep it.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (RemoveEmptyFolder(path)) ++outcome->removed;
        return;
    }
    if ((item.detail & kLoggedSharedCount) && !SharedFileGoes(path, confirmShared, outcome)) return;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Undone while the file is still there to be read and loaded.
        if (item.detail & kLoggedSelfRegister) CallDllRegistration(path, false);
        if (item.detail & kLoggedFont) RemoveFont(path);
    }
    Count(RemoveFile(path), outcome);
}

// Removes `folder` and the folders above it while they are empty, stopping
// at `stop` and at the shell's own folders.
void RemoveEmptyFolders(char* folder, const char* stop) {
    for (;;) {
        if (lstrcmpiA(folder, stop) == 0 || IsShellFolderOrAbove(folder)) return;
        if (!RemoveEmptyFolder(folder) || !CutToParent(folder)) return;
    }
}

// The link only: its folders go when the log lists them as made (the depth
// says how deep the link lies, not what was there before).
void RemoveShortcut(const RemovalItem& item, RemovalOutcome* outcome) {
    char path[kPathCapacity];
    if (!LoggedItemPath(path, sizeof path, "", item)) {
        ++outcome->failed;
        return;
    }
    if (!IsInShellFolder(path)) {
        ++outcome->notOurs;
        return;
    }
    Count(RemoveFile(path), outcome);
}

// The folders the log lists as made, deepest first (the plan runs from the
// last made); the uninstaller's own folder is left to the copy that removes
// the uninstaller (self_removal.h).
void RemoveMadeFolders(const UninstallPlan& plan, const OwnFile& own, RemovalOutcome* outcome) {
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        if (item.kind != kRemoveMadeFolder) continue;
        if (item.folder.length == 1) {
            outcome->ownFolderMade = true;
            continue;
        }
        char folder[kPathCapacity];
        if (!LoggedFolderPath(folder, sizeof folder, own.folder, item.folder)) continue;
        if ((IsBelowOwnFolder(item.folder) || IsInShellFolder(folder)) &&
            !IsShellFolderOrAbove(folder))
            RemoveEmptyFolder(folder);
    }
}

// For a log that does not list the folders it made: the folders of files
// below the uninstaller's folder, emptied by now; the uninstaller's own
// folder still holds the running program.
void RemoveEmptiedFolders(const UninstallPlan& plan, const OwnFile& own) {
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        if (item.kind != kRemoveFile || !IsBelowOwnFolder(item.folder)) continue;
        char folder[kPathCapacity];
        if (LoggedFolderPath(folder, sizeof folder, own.folder, item.folder))
            RemoveEmptyFolders(folder, own.folder);
    }
}

// What became of one item, told by the counts it moved.
void LogItemOutcome(const char* item, const RemovalOutcome& before, const RemovalOutcome& after) {
    if (!ActivityLogIsOpen()) return;
    if (after.removed != before.removed)
        LogActivity("Removed %s", item);
    else if (after.atRestart != before.atRestart)
        LogActivity("%s is in use: it is removed at the next restart", item);
    else if (after.failed != before.failed || after.entriesLeft != before.entriesLeft)
        LogSystemFailure(GetLastError(), "Could not remove %s", item);
    else if (after.sharedKept != before.sharedKept)
        LogActivity("Kept %s: a shared file that other programs still use, or kept when asked",
                    item);
    else if (after.notOurs != before.notOurs)
        LogActivity("Left %s: outside the places an installation writes", item);
    else
        LogActivity("Nothing to do for %s: gone already, or there before the installation", item);
}

}  // namespace

bool RemoveEmptyFolder(const char* folder) {
    for (DWORD attempt = 0; attempt < kFolderAttempts; ++attempt) {
        if (RemoveDirectoryA(folder)) return true;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
        Sleep(kFolderRetryMs);
    }
    return false;
}

void RemoveInstalledProduct(const UninstallPlan& plan, const OwnFile& own,
                            const RemovalHooks& hooks, RemovalOutcome* outcome) {
    *outcome = RemovalOutcome();
    outcome->sectionsNotRead = plan.otherSections;
    outcome->ownFolderMade = !plan.digested;
    // One step per item, and the emptied folders and the registration last.
    const uint32_t steps = plan.count + 1;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        if (item.kind == kRemoveMadeFolder) continue;  // once everything in them is gone
        char shown[4 * kPathCapacity];  // an INI entry or registry value may be longer
        shown[0] = 0;
        if (hooks.progress || ActivityLogIsOpen())
            DescribeRemovalItem(shown, sizeof shown, own.folder, item);
        if (hooks.progress) hooks.progress(i, steps, shown);
        const RemovalOutcome before = *outcome;
        if (item.kind == kRemoveShortcut)
            RemoveShortcut(item, outcome);
        else if (item.kind == kRemoveFile)
            RemoveLoggedFile(item, own, plan.digested, hooks.confirmShared, outcome);
        else if (!plan.digested && !IsUnderProductsNames(item, own.path))
            ++outcome->notOurs;
        else if (RemoveListedItem(item, own))
            ++outcome->removed;
        else
            ++outcome->entriesLeft;
        LogItemOutcome(shown, before, *outcome);
    }
    if (hooks.progress) hooks.progress(plan.count, steps, own.folder);
    RemoveMadeFolders(plan, own, outcome);
    if (!plan.digested) RemoveEmptiedFolders(plan, own);
    // The installed uninstaller's own file, and so its folder, stay here.
    // Scheduling them for the next restart is no answer: an installation made
    // before then (an installer runs another variant's uninstaller with /X,
    // then installs) may put a new uninstaller at the same path, which the
    // restart would delete. The copy in the temp folder deletes the original
    // once it has ended; an installer that ran it with /X deletes it itself.
    outcome->registrationsLeft = RemoveRegistration(own.path);
    if (outcome->registrationsLeft)
        LogActivity("Could not remove %lu entries of the product's registration",
                    static_cast<unsigned long>(outcome->registrationsLeft));
    else
        LogActivity("Removed the product's registration");
    if (hooks.progress) hooks.progress(steps, steps, "");
}
