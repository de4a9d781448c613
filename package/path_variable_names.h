// The path variables ("#Name#" tokens) the installer expands, in the order in
// which it matches them. The installer replaces any other token with nothing,
// so kestrel-pack checks every expanded text against this same list and
// refuses a token it does not hold.
#pragma once

enum PathVariable : int {
    kVariableWindows,
    kVariableSystem,
    kVariableTempDir,
    kVariableProgramFiles,
    kVariableCommonFiles,
    kVariableMyDocuments,
    kVariableAppData,
    kVariableLocalAppData,
    kVariableAllUsersAppData,
    kVariableUserDir,
    kVariableAllUsersDir,
    kVariableInstallDir,
    kVariableSourceDir,
    kVariableDate,
    kPathVariableCount,
};

// Compared without regard to letter case, '#' characters included.
const char* const kPathVariableNames[kPathVariableCount] = {
    "#Windows#",         "#System#",      "#TempDir#",     "#Program Files#",
    "#CommonFiles#",     "#MyDocuments#", "#AppData#",     "#LocalAppData#",
    "#AllUsersAppData#", "#UserDir#",     "#AllUsersDir#", "#InstallDir#",
    "#SourceDir#",       "#Date#",
};

// The whole default-folder text that stands for the parent of the folder an
// earlier installation left in the registry or an INI file; not a variable.
const char kParentFolderText[] = "#parent#";
