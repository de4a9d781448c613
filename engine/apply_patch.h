// Rebuilding a patch entry's file: the source entry's data is already in the
// entry's temp file; the patch's blocks are read from the archive, the new
// file is written beside it under a name of its own, checked, and then takes
// the temp file's name.
#pragma once
#include "package/file_list.h"
#include "package/package_file.h"

// Rebuilds `entry`'s file from its patch data and the source data in
// `sourceTemp`, reporting progress from startPercent towards endPercent by
// output position. Returns 1 when the checked file has replaced sourceTemp;
// 0 on failure with errorState set, or 0 without an error after a cancel. A
// failure leaves sourceTemp for the caller to delete and no output file.
// `part`: the entry's part file when its patch data was downloaded, read from
// its first byte; null to read the data from the archive.
int ApplyPatch(FileEntry* entry, const char* sourceTemp, unsigned startPercent,
               unsigned endPercent, PackageFile* part);
