// The installed uninstaller as the file that receives the uninstall log: its
// sections end with an end record, which the log replaces, and a new end
// record marks the log complete.
#pragma once
#include <stdint.h>

#include "base/owned_handles.h"
#include "engine/uninstall_log.h"
#include "package/chunk_ids.h"

struct UninstallerFile {
    OwnedHandle handle;
    UninstallLog log;                     // writes through `handle`
    uint32_t endRecordAt;                 // where the end record found at opening starts
    uint8_t endRecord[kChunkHeaderSize];  // its bytes, to put back when the log fails
    // A signed uninstaller's certificate table, which holds the log after
    // the signature, and the headers' field of its size; 0 when unsigned.
    uint32_t signatureTable;
    uint32_t tableSizeField;
};

// Opens the uninstaller at g_engine.uninstallerPath for its log and positions
// the log at its end record. False (nothing left open) when the file cannot be
// opened or does not end with an end record: writing over bytes that are not
// one would damage the uninstaller's own sections.
bool OpenUninstallerFile(UninstallerFile* file);

// Appends the folders this run made, the digest of the whole file as it now
// lies on the disk, and the end record that marks the log complete; or, when
// any write of the log failed, cuts the file back to what it was before the
// log (its old end record included): a log marked complete must hold every
// record, or the uninstaller would remove the wrong things.
// In a signed uninstaller the log stays inside the signature's table, which
// the signature's digest leaves out: padding ends it on 8 bytes, the table's
// size and its entry's length grow to the file's end, and the digest starts
// after that entry's header (see LogDigestStart).
void FinishUninstallerFile(UninstallerFile* file);
