// What the uninstall log holds besides the sections of its first form (the
// tags, the file record flags and the end record in chunk_ids.h): the folders
// an installation made, the mark of a file that was there before, and the
// digest that closes each installation's part of the log. The installer
// writes these, the uninstaller reads them, kestrel-pack's inspector shows
// them; all three take the layout from here.
//
// An installation appends, before its end record:
//   ... its installed files, shortcuts and uninstall data, as before ...
//   kSectionMadeFolders  u32 count, then count LogStrings: the folders it made,
//                        in the order made (a folder before those inside it):
//                        "." for the installation folder, ".\sub" below it,
//                        the full path of a folder made for a shortcut
//   kSectionLogDigest    u32: LogDigest of every byte of the uninstaller's
//                        file before this section's header, its program
//                        included
// A reader of the first form counts both as sections it does not act on, and
// reads the rest as before.
//
// The digest catches damage: a flipped bit, a cut or a record changed by a
// tool that did not know about it. It is no signature; whoever can rewrite
// the uninstaller can rewrite its digest too, which is why the uninstaller
// also keeps every removal to the places an installation writes.
#pragma once
#include <stdint.h>

enum UninstallLogAdditions : uint16_t {
    kSectionMadeFolders = 0x1237,
    kSectionLogDigest = 0x1238,
    // Zero bytes in front of an installation's digest section, only in a
    // signed uninstaller: there the log lies inside the signature's table,
    // whose end falls on 8 bytes.
    kSectionLogPadding = 0x1239,
};

enum : uint32_t { kLogDigestBodySize = 4 };

// A file record flag beside those of InstalledFileFlag: the file was found in
// place and kept (an only-if-absent entry, or the same file already there).
// It was there before the installation, so it is never removed; only its
// shared-use count, which the installation raised, is lowered again.
enum : uint8_t { kLoggedKept = 0x10 };

// CRC-32 (the polynomial of zlib and PNG) of `length` bytes, continuing from
// `digest` (0 to start). Bit by bit, without a table: logs are small, and
// every product carries the code that writes it.
uint32_t LogDigest(uint32_t digest, const uint8_t* bytes, uint32_t length);
