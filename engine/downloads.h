// Entries whose stored data is not in the archive but in a part file of its
// own ("<archiveOffset>.bin"), fetched from the package's download location
// into the local download folder: the list of parts to fetch before the file
// loop, the download phase that fetches them one per step, and the part file
// of an entry for the loop to read from.
#pragma once
#include "package/file_list.h"
#include "package/package_file.h"

// Starts an empty list (the pre-install checks run again after a failure).
void ResetDownloadList();
// Adds the entry unless it is listed already, counting its stored size.
void AddToDownloadList(const FileEntry* entry);
// Closes the list for the download phase: true when anything is to be fetched.
bool StartDownloadPhase();

// One step of the download phase: fetches the next listed part. 1 to go on
// (the list may be done: g_engine.downloadPending is clear then), 0 when a
// fetch failed (errorState is set) or the installation was stopped.
int DownloadStep();

// The entry's part file, open for reading at its first byte: the one in the
// download folder, or else fetched into it, reporting progress from
// startPercent to endPercent. The part must hold exactly the entry's stored
// size and, when the package records digests, match its digest; a part that
// does not is deleted and refused. Null with errorState set on failure, or
// without an error when the installation was stopped during the fetch.
PackageFile ObtainPart(const FileEntry* entry, unsigned startPercent, unsigned endPercent);

// Ends the use of the Internet library (the installation is over).
void EndDownloads();
