#include <windows.h>

#include <string.h>

#include "engine/entry_shortcuts.h"
#include "system/file_system.h"
#include "base/paths.h"
#include "base/memory.h"
#include "base/owned_handles.h"
#include "base/run_state.h"
#include "engine/destination.h"
#include "engine/engine_state.h"
#include "engine/uninstall_log.h"
#include "integration/path_variables.h"
#include "integration/shell_link.h"
#include "integration/shortcut_folder.h"
#include "package/chunk_ids.h"
#include "package/file_list.h"
#include "package/setup_package.h"
#include "package/shortcut_tokens.h"

namespace {

// A link name is a file name: one that names another folder would put the
// link, and what the uninstaller removes, somewhere else.
bool IsPlainFileName(const char* name) { return !strpbrk(name, "\\/:"); }

// The expanded arguments in a block of their own, or null when there are none
// (or no memory for them: the link is made without).
char* ExpandedArguments(const char* text) {
    if (!text[0]) return nullptr;
    const uint32_t length = ExpandVariables(nullptr, text, kExpansionAreaSize);
    char* expanded = static_cast<char*>(AllocateBlock(length + 1));
    if (expanded) ExpandVariables(expanded, text, length + 1);
    return expanded;
}

// The parts of one kind of shortcut (menu or desktop) of an entry.
struct ShortcutKind {
    uint32_t nameString, argumentsString, iconString;
    uint32_t showMask, showShift, allUsersFlag;
};
const ShortcutKind kMenuShortcut = {
    kMenuShortcutName, kMenuArguments, kMenuIconFile, kMenuShowModeMask, 0, kMenuAllUsers};
const ShortcutKind kDesktopShortcut = {kDesktopShortcutName,  kDesktopArguments,
                                       kDesktopIconFile,      kDesktopShowModeMask,
                                       kDesktopShowModeShift, kDesktopAllUsers};

// Creates the entry's shortcuts of one kind, in each folder element of
// `folders` in order; returns how many were saved.
uint32_t CreateEntryShortcutsOfKind(const FileEntry* entry, const ShortcutKind& kind,
                                    const char* target, const char* folders, uint16_t iconIndex,
                                    UninstallLog* log) {
    const uint32_t flags = EntryFlags(entry);
    char iconFile[kPathCapacity];
    ShortcutIconPath(iconFile, EntryString(entry, kind.iconString), flags);
    OwnedBlock arguments(ExpandedArguments(EntryString(entry, kind.argumentsString)));
    const char* argumentText = arguments.As<char>() ? arguments.As<char>() : "";
    const char* linkName = EntryString(entry, kind.nameString);
    const uint32_t showMode = (EntryMoreFlags(entry) & kind.showMask) >> kind.showShift;
    const bool allUsers = (flags & kind.allUsersFlag) != 0;

    uint32_t saved = 0;
    const char* element = folders;
    for (;;) {  // a list ending in ';' has no empty last element; "" is one
        const char* end = strchr(element, kMenuFolderSeparator);
        const size_t n = end ? static_cast<size_t>(end - element) : strlen(element);
        char one[kPathCapacity];
        if (n < sizeof one) {  // a longer element names no folder that fits a path
            memcpy(one, element, n);
            one[n] = 0;
            if (CreateShortcut(target, one, linkName, argumentText, iconFile, iconIndex, showMode,
                               allUsers, log))
                ++saved;
        }
        if (!end || !end[1]) return saved;
        element = end + 1;
    }
}

}  // namespace

void ShortcutIconPath(char* buffer, const char* iconFile, uint32_t flags) {
    buffer[0] = 0;
    if (!iconFile[0]) return;
    char folder[kPathCapacity];
    if (flags & kStayInSetupFolder) {
        CopyPath(folder, g_runState.packagePath);
        if (!CutAtLastBackslash(folder)) folder[0] = 0;
    } else {
        CopyPath(folder, g_runState.installFolder);
    }
    if (!JoinPath(buffer, folder, iconFile)) buffer[0] = 0;
}

bool CreateShortcut(const char* target, const char* element, const char* linkName,
                    const char* arguments, const char* iconFile, uint16_t iconIndex,
                    uint32_t showMode, bool allUsers, UninstallLog* log) {
    if (!IsPlainFileName(linkName)) return false;
    char folder[kPathCapacity];
    uint8_t depth;
    if (!ShortcutFolder(element, allUsers, folder, &depth)) return false;
    char linkPath[kPathCapacity];
    if (!JoinPath(linkPath, folder, linkName)) return false;
    // Made level by level from the top; the link path's last part is the link.
    if (!IsExistingFolder(folder)) CreateFolderPath(linkPath);
    if (!IsExistingFolder(folder)) return false;
    if (SaveShellLink(target, linkPath, arguments, iconFile, iconIndex, showMode) < 0) return false;
    if (log) {
        WriteLogByte(log, depth);
        WriteLogString(log, folder);
        WriteLogString(log, strrchr(linkPath, '\\') + 1);
    }
    return true;
}

void CreateEntryShortcuts(UninstallLog* log) {
    bool sectionStarted = false;
    uint32_t sectionStart = 0, count = 0;
    FileEntry* entry = g_package.firstEntry;
    for (uint32_t i = 0; i < g_package.entryCount; ++i, entry = NextEntry(entry)) {
        if (!IsEntryForThisSystem(entry)) continue;
        const bool menu = EntryString(entry, kMenuShortcutName)[0] != 0;
        const bool desktop = EntryString(entry, kDesktopShortcutName)[0] != 0;
        if (!menu && !desktop) continue;
        ResolveDestination(entry);
        if (log && !sectionStarted) {
            sectionStart = StartLogSection(log, kSectionShortcuts);
            sectionStarted = true;
        }
        // Nothing to point at: the extension library took the entry over, or
        // its destination does not fit in a path.
        if (!g_engine.destinationPath[0]) continue;
        char target[kPathCapacity];
        CopyPath(target, g_engine.destinationPath);
        if (menu)
            count += CreateEntryShortcutsOfKind(entry, kMenuShortcut, target,
                                                EntryString(entry, kMenuFolders),
                                                EntryIconIndex(entry), log);
        if (desktop)
            count +=
                CreateEntryShortcutsOfKind(entry, kDesktopShortcut, target, kDesktopToken, 0, log);
    }
    if (sectionStarted) FinishLogSection(log, sectionStart, kSectionShortcuts, count);
}
