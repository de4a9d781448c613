// The texts of kestrel-uninstall, which kestrel-pack may write into its texts
// section (kSectionUninstallTexts): NUL-terminated texts back to back, in the
// order of UninstallTextId. A text that is missing or empty takes the English
// default below. In the two questions and the progress window's heading, the
// first "%s" stands for the product's name or the shared file's path; nothing
// else is formatted. New texts go at the end, so that the texts sections of
// older packages keep their meaning.
#pragma once
#include <stdint.h>

enum UninstallTextId : uint8_t {
    kUninstallTextTitle,
    kUninstallTextQuestion,
    kUninstallTextDone,
    kUninstallTextRestart,
    kUninstallTextLeft,
    kUninstallTextSharedQuestion,
    kUninstallTextProgress,  // the heading of the window shown while removing
    kUninstallTextCount,
};

// The manifest's names of the texts, in the same order.
const char* const kUninstallTextNames[kUninstallTextCount] = {
    "title", "question", "done", "restart", "left", "shared-question", "progress",
};

const char* const kUninstallTextDefaults[kUninstallTextCount] = {
    "Uninstall",
    "Remove %s and all of its components?",
    "The program was removed from your computer.",
    "Some files are in use. They will be removed when Windows restarts.",
    "Some files, registry entries or INI entries could not be removed, or the uninstall log "
    "holds data this uninstaller does not read. They were left in place.",
    "The shared file\n\n%s\n\nis no longer used by any program that is listed as using it. "
    "Other programs may still need it. Remove it?",
    "Removing %s...",
};
