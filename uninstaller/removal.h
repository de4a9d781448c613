// Carrying out an uninstall plan: the logged files and shortcuts, the folders
// the installation made that are left empty, and the product's registration.
//
// What is removed, and where. An installation writes in a few places only,
// and nothing outside them is removed whatever a log says:
// - files: in the installation folder (the uninstaller's own, "." in the
//   log) and below it; a digested log's files named in full as well (the
//   system, Windows and fonts folders, the desktops, the temp, documents and
//   application data folders, and a folder an entry names in full); an
//   undigested log's only when they are shared files, which go with the last
//   count that Windows keeps for them, so that a file nobody counted stays;
// - never a file the log marks kept: it was there before the installation;
// - shortcuts: links inside the shell's menu, start-up, desktop and
//   application data folders, where the installer makes them;
// - folders, only when empty and never a shell folder or one above it: those
//   the log lists as made by the installation (the installation folder and
//   folders below it, folders inside the shell's folders); an undigested log,
//   which does not list them, the installation folder and those below it
//   that the logged files emptied, and no shortcut folder;
// - registry values and keys and INI entries of the removal list: a
//   digested log's as written by kestrel-pack; an undigested log's only under
//   the product's names (a key with a part that is a name the product is
//   registered under, an INI file in the installation folder or named after
//   the product).
// Whatever a log names outside these is left and counted, so the outcome
// tells that something remains.
#pragma once
#include <stdint.h>

#include "package/uninstall_log_reader.h"
#include "uninstaller/own_file.h"

struct RemovalOutcome {
    uint32_t removed;    // files and links removed now
    uint32_t atRestart;  // in use: Windows removes them at its next start
    uint32_t failed;     // neither removed nor scheduled, or a path too long to form
    // Shared files left because other products still use them, because the
    // user chose to keep them, or because they have no count to go by.
    uint32_t sharedKept;
    // Sections of the log this uninstaller does not read (a variant's uninstall
    // data in a format of its author's own).
    uint32_t sectionsNotRead;
    uint32_t registrationsLeft;  // registry entries that could not be removed
    uint32_t entriesLeft;        // listed registry values, keys or INI entries still there
    uint32_t notOurs;            // logged outside the places an installation writes: left
    // Whether the uninstaller's own folder may go when it is empty: the log
    // lists it as made by the installation (always for an undigested log).
    bool ownFolderMade;
};

// Removes `folder` when it is empty. A folder that another program has open
// for a moment (the shell noting a removed link, a virus scanner) is tried
// again for up to two seconds; one that is not empty is not.
bool RemoveEmptyFolder(const char* folder);

// What a removal asks and shows while it runs; both null when silent.
struct RemovalHooks {
    // Asked, with its path, when a shared file's last user goes: true removes it.
    bool (*confirmShared)(const char* path);
    // Told before each step: `done` of `total` steps are behind, and `item`
    // (a path, registry value or INI entry as DescribeRemovalItem gives it)
    // is next; an empty `item` when there is nothing to name.
    void (*progress)(uint32_t done, uint32_t total, const char* item);
};

// Removes what `plan` lists, in its order, then the emptied folders, then the
// registration that names `own`. A shared file whose count reaches 0 goes
// when `hooks.confirmShared` says yes, or always when it is null; fonts and
// self-registered components are unregistered before their files go. Nothing
// the log does not name is removed, nor anything outside the places above.
// The uninstaller's own file is left, with its folder (see self_removal.h).
void RemoveInstalledProduct(const UninstallPlan& plan, const OwnFile& own,
                            const RemovalHooks& hooks, RemovalOutcome* outcome);
