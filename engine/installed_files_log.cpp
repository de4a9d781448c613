/*
 * Writes two sections of the uninstall log: the files the file loop left at their destinations,
 * each as a folder, a name and a flag byte, and the folders made during the installation. Paths
 * below the installation folder are written relative to it, as "." or ".\" and the rest; others
 * are written in full. LogInstalledFiles marks how far g_madeFolders reached when it ran, and
 * LogMadeFolders reads that mark from the same log, so the files must be logged first.
 */
#include <windows.h>

#include <string.h>

#include "base/paths.h"
#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/installed_files_log.h"
#include "engine/uninstall_log.h"
#include "package/chunk_ids.h"
#include "package/setup_package.h"
#include "package/uninstall_log_layout.h"
#include "system/file_system.h"

namespace {

bool SameStartIgnoringCase(const char* text, const char* prefix, int n) {
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, text, n, prefix, n) == CSTR_EQUAL;
}

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    const int n = lstrlenA(prefix);
    // The text must be longer than the prefix, so the installation folder itself, with its
    // backslash, does not count as below it.
    return lstrlenA(text) > n && SameStartIgnoringCase(text, prefix, n);
}

// ".\" and the first `length` bytes of `rest`: a folder below the
// installation folder.
void WriteFolderBelow(UninstallLog* log, const char* rest, uint32_t length) {
    char below[2 + kPathCapacity] = ".\\";
    memcpy(below + 2, rest, length);
    WriteLogText(log, below, 2 + length);
}

// Whether the file loop left something at the entry's destination that the
// uninstaller should remove. A log-only path counts only where the loop acted
// on it: a path meant for another system was never created here, and the
// uninstaller must not remove what may belong to someone else.
bool IsLogged(const FileEntry* entry) {
    const uint32_t flags = EntryFlags(entry);
    if (flags & kLogOnly) return IsEntryForThisSystem(entry) && !(flags & kStayInSetupFolder);
    if (flags & kKeepOnUninstall) return false;
    switch (EntryKindStatus(entry)) {
    case kStatusUpdated:
    case kStatusInstalled:
    case kStatusAtRestart:
    case kStatusKept: return true;
    default: return false;
    }
}

}  // namespace

uint8_t InstalledFileFlags(const FileEntry* entry) {
    const uint32_t flags = EntryFlags(entry);
    if (flags & kLogOnly) return 0;
    const uint32_t folderKind = EntryFolderKind(entry);
    uint8_t logged = 0;
    if (folderKind != kInstallFolderKeep && (flags & kSharedCount)) logged |= kLoggedSharedCount;
    if (folderKind == kFontsFolder) logged |= kLoggedFont;
    if ((flags & kSelfRegister) && !(EntryMoreFlags(entry) & (kRegistryFile | kTypeLibrary)))
        logged |= kLoggedSelfRegister;
    if (flags & kCheckInUse) logged |= kLoggedCheckInUse;
    return logged;
}

void LogInstalledFile(UninstallLog* log, uint8_t flags) {
    const char* path = g_engine.destinationPath;
    // "Below the folder" means beginning with the folder and a backslash.
    char folder[kPathCapacity];
    FolderWithBackslash(folder, g_runState.installFolder);
    // With installation folder C:\App, C:\App\bin\x.dll is logged as .\bin and x.dll, and
    // C:\App\x.dll as . and x.dll.
    if (StartsWithIgnoringCase(path, folder)) {
        const char* rest = path + lstrlenA(folder);
        const char* last = strrchr(rest, '\\');
        if (!last) {
            WriteLogString(log, ".");
            WriteLogString(log, rest);
        } else {
            WriteFolderBelow(log, rest, static_cast<uint32_t>(last - rest));
            WriteLogString(log, last + 1);
        }
    } else {
        // Elsewhere the folder is written in full without its last backslash, as D:\Shared and
        // y.dll; a path without a backslash gives an empty folder and the whole path as the name.
        const char* last = strrchr(path, '\\');
        const uint32_t folderLength = last ? static_cast<uint32_t>(last - path) : 0;
        WriteLogText(log, path, folderLength);
        WriteLogString(log, last ? last + 1 : path);
    }
    WriteLogByte(log, flags);
}

void LogInstalledFiles(UninstallLog* log) {
    const uint32_t header = StartLogSection(log, kSectionInstalledFiles);
    uint32_t count = 0;
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        // ResolveDestination fills g_engine.destinationPath, which the test below and
        // LogInstalledFile read, so it must run for each entry first.
        ResolveDestination(entry);
        if (!g_engine.destinationPath[0] || !IsLogged(entry)) continue;
        uint8_t flags = InstalledFileFlags(entry);
        // A log-only path gets no flags at all, not even the kept flag.
        if (EntryKindStatus(entry) == kStatusKept && !(EntryFlags(entry) & kLogOnly))
            flags |= kLoggedKept;
        LogInstalledFile(log, flags);
        ++count;
    }
    FinishLogSection(log, header, kSectionInstalledFiles, count);
    // Folders made from this offset on are the only ones outside the installation folder that
    // LogMadeFolders writes.
    log->shortcutFoldersFrom = g_madeFolders.length;
}

void LogMadeFolders(UninstallLog* log) {
    char folder[kPathCapacity];
    FolderWithBackslash(folder, g_runState.installFolder);
    const int n = lstrlenA(folder);
    const uint32_t header = StartLogSection(log, kSectionMadeFolders);
    uint32_t count = 0;
    const MadeFolders& made = g_madeFolders;
    // made.text holds nul-terminated paths back to back, length bytes in all; each step skips one
    // path and its terminator.
    for (uint32_t at = 0; at < made.length; at += lstrlenA(made.text + at) + 1u) {
        const char* path = made.text + at;
        if (lstrlenA(path) == n - 1 && SameStartIgnoringCase(path, folder, n - 1))
            WriteLogString(log, ".");
        else if (StartsWithIgnoringCase(path, folder))
            WriteFolderBelow(log, path + n, static_cast<uint32_t>(lstrlenA(path + n)));
        else if (at >= log->shortcutFoldersFrom)
            WriteLogString(log, path);
        else
            continue;
        // Skipped folders are not counted, so the count handed to FinishLogSection matches the
        // records written.
        ++count;
    }
    FinishLogSection(log, header, kSectionMadeFolders, count);
}
