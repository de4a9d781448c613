// The container's fixed numbers: the marker before the chunk stream, the ids of
// the chunks, the compression methods and the window in which the marker is
// searched. The package writer and the runtime both build on these.
#pragma once
#include <stdint.h>

enum : uint32_t {
    kMarkerSearchStart = 1012,     // first byte read when looking for the marker
    kMarkerFirstOffset = 1020,     // lowest file offset at which a marker counts
    kMarkerSearchLength = 198988,  // bytes read from kMarkerSearchStart
    kMarkerLength = 6,
    kChunkHeaderSize = 8,
    kMaxVariants = 16,
    kPageTypeCount = 13,
    kMessageSectionCount = 13,
};

// A stub must end before this offset, or the marker written after it lies outside
// the search window (kMarkerSearchStart + kMarkerSearchLength - kMarkerLength).
const uint32_t kMaxStubSize = 199994;

// Largest chunk body (uncompressed) that the runtime accepts and kestrel-pack
// writes. Chunks hold records, pictures and small programs; a size field beyond
// this is damage, and believing it would make a damaged package allocate
// gigabytes.
const uint32_t kMaxChunkBody = 64u * 1024 * 1024;

// "ww" followed by the 32-bit value 0x48295467, little-endian.
const uint8_t kPackageMarker[kMarkerLength] = {0x77, 0x77, 0x67, 0x54, 0x29, 0x48};

enum ChunkId : uint16_t {
    kChunkConfig = 0x1435,
    kChunkPictureTable = 0x1436,
    kChunkBackgroundPicture = 0x1437,
    kChunkTitleText = 0x1438,
    kChunkExtensionImage = 0x1439,
    kChunkFileList = 0x143A,
    kChunkPagePreview = 0x143B,
    kChunkTitleStyle = 0x143D,
    kChunkVariantTexts = 0x143E,
    kChunkUninstaller = 0x143F,
    kChunkIniList = 0x1440,
    kChunkRegistryList = 0x1441,
    kChunkFileEditList = 0x1442,
    kChunkScreenSizes = 0x1444,
    kChunkUninstallData = 0x1445,
    kChunkExtensionData = 0x1446,
    // A variant's uninstall registration details (uninstall_details.h); a
    // reader that does not know it passes it over.
    kChunkUninstallDetails = 0x1447,
    // The SHA-256 of every part file fetched at install time (part_digests.h),
    // one per package; a reader that does not know it passes it over.
    kChunkPartDigests = 0x1448,
    // Larger copies of the wizard's pictures, for displays above the
    // package's own DPI: a picture table (picture_table.h) whose picture n is
    // the copy of picture n of 0x1436 at twice its width and height, offset 0
    // where a picture has none. A reader that does not know it passes it over.
    kChunkLargePictureTable = 0x1449,
    // The CRC-32 of every byte the package's files hold after this chunk
    // (package_digest.h): the first chunk of the stream, so that nothing the
    // runtime reads lies before it. A reader that does not know it passes it
    // over.
    kChunkPackageDigest = 0x144A,
    kChunkEnd = 0x7F7F,
};

// Sections of an installed uninstaller's file, after its program, with the
// chunks' 8-byte header. The package supplies the texts and its own end record; the
// installer appends the log sections and a new end record.
enum UninstallSectionTag : uint16_t {
    kSectionUninstallTexts = 0x1234,
    kSectionInstalledFiles = 0x1235,
    kSectionShortcuts = 0x1236,
    kSectionVariantUninstall = 0x123A,
    // Written by kestrel-pack into a variant's uninstall data: the registry
    // values and keys and the INI entries its installation set that the
    // uninstaller removes. u32 count, then records of a kind byte
    // (RemovalListKind), a registry root index, and three LogStrings: the
    // key and the value name, or the INI file, section and key.
    kSectionRemovalList = 0x123B,
};

enum RemovalListKind : uint8_t {
    kRemoveRegistryValueRecord = 1,  // the value; the key stays
    kRemoveEmptyKeyRecord = 2,       // the key, when no value and no sub-key is left in it
    kRemoveIniEntryRecord = 3,       // the key in the section of the INI file
};

// The flags byte of a file record in the installed-files section: what the
// uninstaller must undo besides removing the file.
enum InstalledFileFlag : uint8_t {
    kLoggedSharedCount = 0x1,   // decrement the file's shared-use count
    kLoggedFont = 0x2,          // remove the font
    kLoggedSelfRegister = 0x4,  // unregister the component
    kLoggedCheckInUse = 0x8,    // the file must not be in use when it is removed
};

enum : uint16_t {
    kChunkFlagCompressed = 0x1,
    // On an uninstaller's end record: the uninstall log before it is complete.
    kEndRecordLogComplete = 0x2,
};

enum CompressionMethod : uint8_t { kMethodZlib = 1, kMethodBzip2 = 2 };
