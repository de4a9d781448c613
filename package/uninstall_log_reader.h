// Reads the uninstall log of an installed uninstaller: the section stream
// after its program (the packer's texts section, then per installation that
// used this uninstaller its installed-files and shortcuts sections, the
// variant's uninstall data, the folders it made and its digest) and the end
// record that marks it complete (layout: package/chunk_ids.h and
// package/uninstall_log_layout.h). Everything is checked before anything is
// removed: a log that is damaged, that does not match a digest written with
// it, or that the installer never finished, must not lead to a partial or a
// wrong removal.
#pragma once
#include <stdint.h>

// A LogString in place in the file's bytes: not terminated.
struct LogText {
    const char* text;
    uint16_t length;
};

enum RemovalKind : uint8_t {
    kRemoveFile,      // a file, or a folder entry, from an installed-files section
    kRemoveShortcut,  // a link from a shortcuts section
    // From the removal list of a variant's uninstall data:
    kRemoveRegistryValue,  // `folder` the key, `name` the value name (may be empty)
    kRemoveEmptyKey,       // `folder` the key
    kRemoveIniEntry,       // `folder` the file, `name` the section, `extra` the key
    // From a made-folders section: `folder` a folder the installation made.
    kRemoveMadeFolder,
};

struct RemovalItem {
    uint8_t kind;  // RemovalKind
    // A file's InstalledFileFlag bits (and kLoggedKept); a shortcut's folder depth; a registry
    // item's root index (0 HKCR, 1 HKCU, 2 HKLM, 3 HKU).
    uint8_t detail;
    LogText folder;  // a file's: ".", ".\sub\folder" or a full path; a shortcut's: full path
    LogText name;
    LogText extra;
};

// What the log asks for, in the order to undo it: the reverse of the order of
// installation, the last installation's last record first.
struct UninstallPlan {
    RemovalItem* items;  // an AllocateBlock block, `count` items; null when count is 0
    uint32_t count;
    const uint8_t* texts;  // body of the uninstaller's texts section; null when none
    uint32_t textsLength;
    // Sections this uninstaller does not act on (uninstall data of a variant
    // in a format of its author's own): counted, so that the caller can say
    // what it left.
    uint32_t otherSections;
    uint16_t firstOtherTag;
    // The log ends with a digest section, and every digest in it matched: the
    // last installation wrote it with this uninstaller's layout, and nothing
    // changed it since. A log without one (written before logs had digests,
    // or extended by such an installer) is still read, but the removal keeps
    // to the places an installation surely owns (see uninstaller/removal.h).
    bool digested;
};

enum LogProblem : uint8_t {
    kLogSound,
    kLogNotAProgram,   // no executable headers, so no known start of the sections
    kLogCutSection,    // a section header or body runs past the end of the file
    kLogNoEndRecord,   // the sections do not end with an end record at the file's end
    kLogIncomplete,    // the end record lacks the complete flag: the installation never finished
    kLogEndInside,     // an end record before the last section
    kLogBadRecord,     // a record runs past its section, or its count disagrees with its size
    kLogBadName,       // a name or folder that the installer never writes
    kLogUnknownFlags,  // file flags, or a removal list kind or root, this uninstaller does not know
    kLogOutOfMemory,
    kLogDigestMismatch,  // the bytes before a digest section are not those it was taken of
};

// Reads the section stream `sections` (`length` bytes, to the end of the
// file), whose digests are taken as if the file began there. On kLogSound,
// `plan` holds the removal list, pointing into `sections`, which must
// outlive it; otherwise `plan` is empty and `*problemAt` (when given) is the
// offset in `sections` where reading stopped.
LogProblem ReadUninstallLog(const uint8_t* sections, uint32_t length, UninstallPlan* plan,
                            uint32_t* problemAt);

// The whole file of an uninstaller: finds where its program ends, then reads
// the log after it. Offsets in `*problemAt` count from the start of the file.
LogProblem ReadUninstallerFile(const uint8_t* file, uint32_t length, UninstallPlan* plan,
                               uint32_t* problemAt);

void FreeUninstallPlan(UninstallPlan* plan);

// A sentence for a person, saying what is wrong (empty for kLogSound).
const char* LogProblemText(LogProblem problem);
