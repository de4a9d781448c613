// The default installation folder of each variant, computed once after the
// package has loaded.
#pragma once
#include <stdint.h>

// Leaves the variant's default folder in g_runState.installFolder: the record's
// default folder, replaced by an existing installation's folder found in the
// registry or an INI file (or its parent, when the default folder reads
// "#parent#"), with path variables expanded. Uses g_engine.tempPath as scratch.
void ComputeDefaultFolder(const uint8_t* record);
// Replaces every loaded variant's folder, which the loader took as its record
// writes it, with the variant's default folder, and gives installFolder the
// current variant's. Called once, right after a successful load.
void ComputeDefaultFolders();

// Rewrites `path` (260 bytes) with the names stored on disk: the drive letter
// in capitals, then every component in its long form and letter case, joined
// by single backslashes, without a trailing backslash ("C:\" for a drive
// alone). A network path keeps its server and share as written. When any
// component cannot be found, holds a wildcard or is "." or "..", `path` is
// left as it was.
void NormalizeFolderNames(char* path);
