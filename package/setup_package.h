// Everything the package loader keeps from the chunk stream, from
// LoadSetupPackage to ReleasePackage. Records are held as loaded and read in
// place through the typed views of setup_config.h, variant_texts.h and file_list.h.
#pragma once
#include <stdint.h>

#include "base/run_state.h"
#include "package/chunk_ids.h"
#include "package/package_file.h"
#include "package/setup_config.h"

struct Block {
    uint8_t* data;  // owned, FreeBlock
    uint32_t length;
};

struct VariantSlot {
    Block texts;             // 0x143E
    Block fileList;          // 0x143A
    Block iniList;           // 0x1440, scrambled
    Block registryList;      // 0x1441, scrambled
    Block fileEditList;      // 0x1442, scrambled
    Block uninstallData;     // 0x1445
    Block uninstallDetails;  // 0x1447
    char* folder;            // 260 bytes: the variant's default (then edited) folder
};

enum : uint16_t { kNoPreviewPage = 0xFFFF };

struct SetupPackage {
    SetupConfig config;
    Block pictureTable;
    Block largePictureTable;  // 0x1449; empty when the package has none
    Block backgroundPicture;
    Block titleText;
    Block titleStyle;
    Block uninstaller;
    Block extensionData;
    Block partDigests;        // 0x1448, checked whole; empty when the package has none
    // 0x144A, a well-formed table (package_digest.h); empty when the package
    // has none. The first file's digest covers the bytes from digestStart on.
    Block packageDigest;
    uint32_t digestStart;
    Block extensionBlock;     // the chunk as read; the image starts after the check word
    uint8_t* extensionImage;  // extensionBlock.data + 4 when the check word matched
    uint32_t extensionImageLength;
    uint16_t previewPageType;
    int variantCount;
    int initialVariant;
    bool complete;
    // Why the loader refused the package ("name: reason", cut to fit), for
    // the activity log; empty when it was not refused.
    char refusal[kPathCapacity];
    // The load failed and the package's digest says why: its first file is no
    // longer the bytes that were sealed (kDigestDiffers or kDigestShort), and
    // neither message nor refusal was shown; kDigestMatches otherwise.
    int damage;
    VariantSlot variants[kMaxVariants];

    // The current variant's file list (count and first record), set by SelectVariant.
    uint32_t entryCount;
    uint8_t* firstEntry;
    const uint8_t* currentTexts;
    uint32_t currentTextsLength;
};

extern SetupPackage g_package;
