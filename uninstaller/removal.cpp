#include "uninstaller/removal.h"

#include <windows.h>

#include "base/dll_registration.h"
#include "base/fonts.h"
#include "base/restart_operations.h"
#include "base/shared_count.h"
#include "base/run_state.h"
#include "package/chunk_ids.h"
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

void RemoveLoggedFile(const RemovalItem& item, const OwnFile& own,
                      bool (*confirmShared)(const char*), RemovalOutcome* outcome) {
    char path[kPathCapacity];
    if (!LoggedItemPath(path, sizeof path, own.folder, item)) {
        ++outcome->failed;
        return;
    }
    if (lstrcmpiA(path, own.path) == 0) return;  // the running program: last of all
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

// Removes `folder` and the folders above it while they are empty, for at most
// `levels` levels, stopping at `stop` and at the shell's own folders.
void RemoveEmptyFolders(char* folder, uint32_t levels, const char* stop) {
    for (uint32_t i = 0; i < levels; ++i) {
        if ((stop && lstrcmpiA(folder, stop) == 0) || IsShellFolderOrAbove(folder)) return;
        if (!RemoveEmptyFolder(folder) || !CutToParent(folder)) return;
    }
}

void RemoveShortcut(const RemovalItem& item, RemovalOutcome* outcome) {
    char path[kPathCapacity];
    if (!LoggedItemPath(path, sizeof path, "", item)) {
        ++outcome->failed;
        return;
    }
    Count(RemoveFile(path), outcome);
    // The depth counts the backslashes of the sub-folder made for the link, so
    // it made one level more, or none when the link lies in a shell folder
    // itself, which is never removed.
    CutToParent(path);
    RemoveEmptyFolders(path, item.detail + 1u, nullptr);
}

// The folders of files below the uninstaller's folder, emptied by now; the
// uninstaller's own folder still holds the running program.
void RemoveEmptiedFolders(const UninstallPlan& plan, const OwnFile& own) {
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        if (item.kind != kRemoveFile || !IsBelowOwnFolder(item.folder)) continue;
        char folder[kPathCapacity];
        if (LoggedFolderPath(folder, sizeof folder, own.folder, item.folder))
            RemoveEmptyFolders(folder, 0xFFFFFFFFu, own.folder);
    }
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
    // One step per item, and the emptied folders and the registration last.
    const uint32_t steps = plan.count + 1;
    for (uint32_t i = 0; i < plan.count; ++i) {
        const RemovalItem& item = plan.items[i];
        if (hooks.progress) {
            char shown[4 * kPathCapacity];  // an INI entry or registry value may be longer
            DescribeRemovalItem(shown, sizeof shown, own.folder, item);
            hooks.progress(i, steps, shown);
        }
        if (item.kind == kRemoveShortcut)
            RemoveShortcut(item, outcome);
        else if (item.kind == kRemoveFile)
            RemoveLoggedFile(item, own, hooks.confirmShared, outcome);
        else if (RemoveListedItem(item, own))
            ++outcome->removed;
        else
            ++outcome->entriesLeft;
    }
    if (hooks.progress) hooks.progress(plan.count, steps, own.folder);
    RemoveEmptiedFolders(plan, own);
    // The installed uninstaller's own file, and so its folder, stay here.
    // Scheduling them for the next restart is no answer: an installation made
    // before then (an installer runs another variant's uninstaller with /X,
    // then installs) may put a new uninstaller at the same path, which the
    // restart would delete. The copy in the temp folder deletes the original
    // once it has ended; an installer that ran it with /X deletes it itself.
    outcome->registrationsLeft = RemoveRegistration(own.path);
    if (hooks.progress) hooks.progress(steps, steps, "");
}
